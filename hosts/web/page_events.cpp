/*
 * Turns a JSON line from the page's queue into a PageEvent. nextPageEvent suspends until the page
 * has a line, then hands it to parsePageEvent. A field whose key is missing keeps the same default
 * as in the struct.
 */
#include "hosts/web/page_events.h"

#include <map>
#include <nlohmann/json.hpp>

#include "hosts/web/page_calls.h"

namespace lumo {

namespace {

PageEvent::Kind kindOf(const std::string& name) {
    using K = PageEvent::Kind;
    static const std::map<std::string, K> kinds{
        {"click", K::Click},           {"change", K::Change},       {"select", K::Select},
        {"updown", K::UpDown},         {"arrow", K::Arrow},         {"close", K::Close},
        {"syscommand", K::SysCommand}, {"mousemove", K::MouseMove}, {"timer", K::Timer},
        {"device", K::DeviceChange},   {"request", K::Request},
    };
    const auto it = kinds.find(name);
    // An unknown name becomes Other instead of failing.
    return it == kinds.end() ? K::Other : it->second;
}

}  // namespace

PageEvent parsePageEvent(const std::string& json) {
    PageEvent event;
    // The false turns parse exceptions off: malformed text gives a discarded value, which is no
    // object and so leaves the event as Other.
    const nlohmann::json e = nlohmann::json::parse(json, nullptr, false);
    if (!e.is_object()) {
        return event;
    }
    event.kind = kindOf(e.value("kind", std::string()));
    event.dialog = e.value("dialog", 0);
    event.control = e.value("control", 0);
    // The default is -1 because 0 is a valid index.
    event.index = e.value("index", -1);
    event.delta = e.value("delta", 0);
    event.previous = e.value("previous", false);
    event.command = e.value("command", 0u);
    // Read as a double, the form in which setTimer gave the id to the page.
    event.timer = static_cast<std::uintptr_t>(e.value("timer", 0.0));
    event.what = e.value("what", std::string());
    event.text = e.value("text", std::string());
    event.ticket = e.value("ticket", 0);
    event.focus = e.value("focus", 0);
    return event;
}

PageEvent nextPageEvent() {
    return parsePageEvent(page::nextEvent());
}

}  // namespace lumo
