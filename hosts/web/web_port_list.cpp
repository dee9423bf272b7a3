/*
 * Builds the port list in a fixed order: the Demo first, then the names the page reports, then the
 * entry that asks for a new port; without Web Serial the Demo stands alone.
 */
#include "hosts/web/web_port_list.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "app/window_texts.h"
#include "hosts/web/page_calls.h"
#include "hosts/web/web_serial_line.h"

namespace {

// clang-format off
EM_JS(int, lumo_serial_available, (), { return lumoPage.serial.available ? 1 : 0; });
EM_JS(char*, lumo_serial_names, (), { return lumoCText(lumoPage.serial.names()); });
// clang-format on

}  // namespace

namespace lumo {

bool WebPortList::read(std::vector<PortEntry>& ports) {
    ports.push_back({window_text::kDemoPort, "Simulated Lumo Controller"});
    if (lumo_serial_available() == 0) {
        return true;
    }
    // With exceptions off, malformed JSON gives a discarded value that is no array, so the new
    // port entry is still added.
    const auto names = nlohmann::json::parse(page::takeText(lumo_serial_names()), nullptr, false);
    if (names.is_array()) {
        for (const auto& name : names) {
            if (name.is_string()) {
                ports.push_back({name.get<std::string>(), "Web Serial port"});
            }
        }
    }
    ports.push_back({kNewPortEntry, "A port the browser asks for"});
    return true;
}

}  // namespace lumo
