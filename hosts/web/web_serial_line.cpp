/*
 * Carries a serial line over calls into the page, which know the port by its name. open() sets
 * m_name only on success, and the settings, purge, queue, read and write calls first pass
 * healthy(), which records a closed line or a failure the page reports in m_failure. Opening,
 * writing, waiting and closing suspend the program until the page's promise settles; the other
 * calls into the page return at once.
 */
#include "hosts/web/web_serial_line.h"

#include <emscripten.h>

#include "hosts/web/page_calls.h"

namespace {

// clang-format off
EM_ASYNC_JS(char*, lumo_serial_open, (const char* name, const char* new_port), {
    return lumoCText(await lumoPage.serial.open(UTF8ToString(name), UTF8ToString(new_port)));
});
// slice() copies the bytes out of the program's memory before the await, so the page's write does
// not depend on that memory while the program is suspended.
EM_ASYNC_JS(char*, lumo_serial_write, (const char* name, const unsigned char* bytes, int count), {
    const data = HEAPU8.slice(bytes, bytes + count);
    return lumoCText(await lumoPage.serial.write(UTF8ToString(name), data));
});
EM_ASYNC_JS(void, lumo_serial_wait, (const char* name, int count, int ms), {
    await lumoPage.serial.waitForInput(UTF8ToString(name), count, ms);
});
EM_ASYNC_JS(void, lumo_serial_close, (const char* name), {
    await lumoPage.serial.close(UTF8ToString(name));
});
EM_JS(int, lumo_serial_waiting, (const char* name), {
    return lumoPage.serial.waiting(UTF8ToString(name));
});
EM_JS(char*, lumo_serial_failed, (const char* name), {
    return lumoCText(lumoPage.serial.failed(UTF8ToString(name)));
});
EM_JS(int, lumo_serial_take, (const char* name, unsigned char* into, int count), {
    const bytes = lumoPage.serial.take(UTF8ToString(name), count);
    HEAPU8.set(bytes, into);
    return bytes.length;
});
EM_JS(void, lumo_serial_purge, (const char* name), { lumoPage.serial.purge(UTF8ToString(name)); });
// clang-format on

lumo::OpenFailure openFailureOf(const std::string& code) {
    if (code == "busy") {
        return lumo::OpenFailure::Busy;
    }
    if (code == "missing") {
        return lumo::OpenFailure::Missing;
    }
    if (code == "denied") {
        return lumo::OpenFailure::PermissionDenied;
    }
    return lumo::OpenFailure::Other;
}

}  // namespace

namespace lumo {

// The page's text is a code, a colon and a detail: "busy:In use" keeps "In use" and, when opening,
// becomes Busy. Without a colon, npos + 1 wraps to 0 and the whole text serves as both code and
// detail.
void WebSerialLine::fail(LineCall call, const std::string& page_failure) {
    const auto colon = page_failure.find(':');
    m_failure = {call, OpenFailure::None, page_failure.substr(colon + 1)};
    if (call == LineCall::Open) {
        m_failure.open = openFailureOf(page_failure.substr(0, colon));
    }
}

bool WebSerialLine::open(const std::string& device_path) {
    m_failure = {};
    // A line holds one port at a time, so the previous one is closed before the next is asked for,
    // even if that then fails.
    close();
    // "/dev/Demo" becomes "Demo"; a path without the prefix is taken as the name itself.
    const std::string name =
        device_path.rfind("/dev/", 0) == 0 ? device_path.substr(5) : device_path;
    const std::string failure = page::takeText(lumo_serial_open(name.c_str(), kNewPortEntry));
    if (!failure.empty()) {
        fail(LineCall::Open, failure);
        return false;
    }
    m_name = name;
    return true;
}

// A closed line fails here without asking the page, since there is no name to ask about.
bool WebSerialLine::healthy(LineCall call) {
    if (m_name.empty()) {
        m_failure = {call, OpenFailure::None, kLineNotOpen};
        return false;
    }
    const std::string failure = page::takeText(lumo_serial_failed(m_name.c_str()));
    if (!failure.empty()) {
        fail(call, failure);
        return false;
    }
    return true;
}

bool WebSerialLine::getSettings(LineSettings& settings) {
    if (!healthy(LineCall::GetSettings)) {
        return false;
    }
    settings = m_settings;
    return true;
}

// Web Serial opens the port at its settings; the tool's are those the page
// opened it with, 19200 baud 8N1, DTR off.
bool WebSerialLine::setSettings(const LineSettings& settings) {
    if (!healthy(LineCall::SetSettings)) {
        return false;
    }
    // Kept only for getSettings() to give back; nothing is sent to the page.
    m_settings = settings;
    return true;
}

bool WebSerialLine::purge() {
    if (!healthy(LineCall::Purge)) {
        return false;
    }
    lumo_serial_purge(m_name.c_str());
    return true;
}

bool WebSerialLine::bytesWaiting(std::uint32_t& count) {
    count = 0;
    if (!healthy(LineCall::QueueStatus)) {
        return false;
    }
    count = static_cast<std::uint32_t>(lumo_serial_waiting(m_name.c_str()));
    return true;
}

void WebSerialLine::waitForInput(std::size_t count, std::uint32_t ms) {
    if (m_name.empty()) {
        // With no port to wait on, the time is still spent, so a caller that polls in a loop does
        // not spin.
        page::sleepUntil(page::nowMs() + ms);
        return;
    }
    lumo_serial_wait(m_name.c_str(), static_cast<int>(count), static_cast<int>(ms));
}

bool WebSerialLine::read(std::uint8_t* into, std::size_t count, std::size_t& got) {
    got = 0;
    if (!healthy(LineCall::Read)) {
        return false;
    }
    got = static_cast<std::size_t>(lumo_serial_take(m_name.c_str(), into, static_cast<int>(count)));
    return true;
}

bool WebSerialLine::write(const std::uint8_t* from, std::size_t count, std::size_t& written) {
    written = 0;
    if (!healthy(LineCall::Write)) {
        return false;
    }
    const std::string failure =
        page::takeText(lumo_serial_write(m_name.c_str(), from, static_cast<int>(count)));
    if (!failure.empty()) {
        fail(LineCall::Write, failure);
        return false;
    }
    // A write is reported whole or not at all: after a failure `written` stays 0.
    written = count;
    return true;
}

void WebSerialLine::close() {
    if (!m_name.empty()) {
        lumo_serial_close(m_name.c_str());
        // Clearing the name makes a second close do nothing, which open() and the destructor rely
        // on.
        m_name.clear();
    }
}

}  // namespace lumo
