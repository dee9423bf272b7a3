// lumo_config in the browser: wires the Demo (the simulated controller
// played in the page), Web Serial, the page's clock, the update files the
// user chose and the browser's history store into the window's logic, and
// runs it in the page's dialog host; the page's settings backups go to the
// same ports. The page tells the Demo's options as
// lumo-sim's command line (`?sim=--pace`, say) and may ask for the window
// to start again, with the update files chosen since.
#include <emscripten.h>

#include <sstream>

#include "app/application.h"
#include "hosts/web/demo_controller.h"
#include "hosts/web/page_calls.h"
#include "hosts/web/page_clock.h"
#include "hosts/web/page_lines.h"
#include "hosts/web/page_services.h"
#include "hosts/web/page_update_files.h"
#include "hosts/web/settings_backup.h"
#include "hosts/web/web_dialog_host.h"
#include "hosts/web/web_graphics.h"
#include "hosts/web/web_port_list.h"
#include "sim/memory_dump.h"
#include "sim/sim_options.h"

namespace {

// clang-format off
EM_JS(char*, lumo_demo_arguments, (), { return lumoCText(lumoPage.demoArguments()); });
EM_JS(int, lumo_keeps_history, (), { return lumoPage.history.kept ? 1 : 0; });
EM_JS(int, lumo_take_restart, (), { return lumoPage.takeRestart() ? 1 : 0; });
EM_JS(void, lumo_ended, (const char* text), { lumoPage.ended(UTF8ToString(text)); });
// clang-format on

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The Demo's options, as lumo-sim takes them; none where they are wrong.
lumo::sim::SimOptions demoOptions(std::string& error) {
    lumo::sim::SimOptions options;
    if (!lumo::sim::parseSimOptions(wordsOf(lumo::page::takeText(lumo_demo_arguments())), options,
                                    error)) {
        return {};
    }
    return options;
}

// What the page's tests ask of the Demo.
std::string answerRequest(lumo::DemoController& demo, const std::string& what) {
    if (what == "memory") {
        std::ostringstream dump;
        lumo::sim::writeDump(dump, lumo::sim::imageOf(demo.model()));
        return dump.str();
    }
    if (what == "restarts") {
        return std::to_string(demo.model().restarts());
    }
    return {};
}

}  // namespace

int main() {
    std::string error;
    const lumo::sim::SimOptions demo_options = demoOptions(error);
    lumo::ConsoleDiagnostics diagnostics;
    if (!error.empty()) {
        diagnostics.debug("The Demo's options: " + error + "; it runs with none.\n");
    }
    lumo::DemoController demo(demo_options.controller, demo_options.serve.pace);
    lumo::PageLineFactory lines(demo);
    lumo::PageClock clock;
    lumo::WebPortList ports;
    lumo::PortNaming naming = lumo::PortNaming::deviceNames();
    naming.addNamedPort(lumo::window_text::kDemoPort, lumo::kDemoPath);
    lumo::PageUpdateFiles update_files;
    lumo::WebGraphics graphics;
    lumo::PageUrlOpener opener;
    lumo::WebDialogHost host(graphics);
    lumo::SettingsBackups backups(lumo::DeviceContext{lines, clock, diagnostics}, naming);
    host.on_request = [&demo, &backups](const std::string& what, const std::string& text) {
        if (what == "backup" || what == "restore") {
            return backups.answer(what, text);
        }
        return answerRequest(demo, what);
    };
    lumo::BrowserHistory history;
    const lumo::WindowServices services{lumo::DeviceContext{lines, clock, diagnostics},
                                        ports,
                                        host,
                                        update_files,
                                        naming,
                                        graphics,
                                        opener,
                                        lumo_keeps_history() != 0 ? &history : nullptr,
                                        "lumo_config",
                                        LUMO_VERSION};
    do {
        lumo::CRedivozodeApp().InitInstance(services);
    } while (lumo_take_restart() != 0);
    lumo_ended("Lumo Config has ended. Reload the page to start it again.");
    return 0;
}
