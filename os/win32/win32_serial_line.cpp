/*
 * Drives one COM port through a handle that is null while the port is closed. A call that fails
 * goes through fail, which records the call and the reason in m_failure and returns false, so
 * callers read lastFailure after a false answer. Calls that need the port check the handle first
 * and report kLineNotOpen without asking the system. Only open clears an older failure; later
 * successes leave it in place.
 */
#include "os/win32/win32_serial_line.h"

#include <windows.h>

// After windows.h, which it needs.
#include <timeapi.h>

#include "os/win32/wide_text.h"

namespace lumo {

namespace {

HANDLE handleOf(void* h) {
    return static_cast<HANDLE>(h);
}

OpenFailure openFailureOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return OpenFailure::Busy;  // a COM port another program holds
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return OpenFailure::Missing;
        default:
            return OpenFailure::Other;
    }
}

}  // namespace

Win32SerialLine::~Win32SerialLine() {
    close();
}

bool Win32SerialLine::fail(LineCall call) {
    // The last error belongs to the thread and later calls may overwrite it, so call this straight
    // after the system call that failed.
    return fail(call, systemReason(GetLastError()));
}

bool Win32SerialLine::fail(LineCall call, std::string reason, OpenFailure open) {
    m_failure = {call, open, std::move(reason)};
    return false;
}

bool Win32SerialLine::open(const std::string& device_path) {
    // Opening again first releases the port held so far; with share mode 0 the program's own old
    // handle would otherwise make the same port look busy.
    close();
    m_failure = {};
    HANDLE h = CreateFileA(device_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched once because both the text and the failure kind need it, and making the text may
        // change the last error.
        const DWORD error = GetLastError();
        return fail(LineCall::Open, systemReason(error), openFailureOf(error));
    }
    m_handle = h;
    return true;
}

bool Win32SerialLine::getSettings(LineSettings& settings) {
    DCB dcb{};
    // GetCommState expects the structure's size to be filled in beforehand.
    dcb.DCBlength = sizeof dcb;
    if (m_handle == nullptr) {
        return fail(LineCall::GetSettings, kLineNotOpen);
    }
    if (!GetCommState(handleOf(m_handle), &dcb)) {
        return fail(LineCall::GetSettings);
    }
    settings.baud_rate = dcb.BaudRate;
    settings.byte_size = dcb.ByteSize;
    // LineSettings has fewer cases than the DCB: mark and space parity read as None, 1.5 stop bits
    // as One, and DTR handshake as DTR on.
    settings.parity = dcb.Parity == ODDPARITY    ? Parity::Odd
                      : dcb.Parity == EVENPARITY ? Parity::Even
                                                 : Parity::None;
    settings.stop_bits = dcb.StopBits == TWOSTOPBITS ? StopBits::Two : StopBits::One;
    settings.dtr = dcb.fDtrControl != DTR_CONTROL_DISABLE;
    return true;
}

bool Win32SerialLine::setSettings(const LineSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (m_handle == nullptr) {
        return fail(LineCall::SetSettings, kLineNotOpen);
    }
    // The current state is read first so that the DCB fields not set below, such as flow control,
    // go back to the driver unchanged.
    if (!GetCommState(handleOf(m_handle), &dcb)) {
        return fail(LineCall::SetSettings);
    }
    dcb.BaudRate = settings.baud_rate;
    dcb.ByteSize = settings.byte_size;
    dcb.Parity = settings.parity == Parity::Odd    ? ODDPARITY
                 : settings.parity == Parity::Even ? EVENPARITY
                                                   : NOPARITY;
    dcb.StopBits = settings.stop_bits == StopBits::Two ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fDtrControl = settings.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    return SetCommState(handleOf(m_handle), &dcb) != 0 || fail(LineCall::SetSettings);
}

bool Win32SerialLine::purge() {
    if (m_handle == nullptr) {
        return fail(LineCall::Purge, kLineNotOpen);
    }
    // Discards input not yet read and output not yet sent.
    return PurgeComm(handleOf(m_handle), PURGE_RXCLEAR | PURGE_TXCLEAR) || fail(LineCall::Purge);
}

bool Win32SerialLine::bytesWaiting(std::uint32_t& count) {
    DWORD flags = 0;
    COMSTAT status{};
    if (m_handle == nullptr) {
        return fail(LineCall::QueueStatus, kLineNotOpen);
    }
    // Besides filling in the queue counts, this call clears the port's error flag, which would
    // otherwise hold up further reads and writes. The error flags themselves are not passed on.
    if (!ClearCommError(handleOf(m_handle), &flags, &status)) {
        return fail(LineCall::QueueStatus);
    }
    count = status.cbInQue;
    return true;
}

void Win32SerialLine::waitForInput(std::size_t count, std::uint32_t ms) {
    // The port stays synchronous and non-overlapped: its queue is asked at a
    // 1 ms step, with the system timer at 1 ms meanwhile so that Sleep(1)
    // lasts 1 ms rather than a whole 15.6 ms tick.
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // The deadline in counter ticks: at 10,000,000 ticks a second, 15 ms adds 150,000. Multiplying
    // before dividing keeps the fraction that frequency / 1000 would lose.
    const LONGLONG end = start.QuadPart + frequency.QuadPart * ms / 1000;
    timeBeginPeriod(1);
    for (;;) {
        std::uint32_t waiting = 0;
        // The queue is asked before the clock, so even a wait of 0 ms checks once. A failed query
        // does not end the wait; it goes on to the deadline and leaves its reason in m_failure.
        // Nothing is returned, so the caller learns the count from bytesWaiting or read.
        if (bytesWaiting(waiting) && waiting >= count) {
            break;
        }
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart >= end) {
            break;
        }
        Sleep(1);
    }
    // Must match the timeBeginPeriod above; both ways out of the loop are breaks, so they pass
    // here.
    timeEndPeriod(1);
}

bool Win32SerialLine::read(std::uint8_t* into, std::size_t count, std::size_t& got) {
    DWORD read = 0;
    // Set before anything can fail, so a failed read reports 0 bytes. A successful one may still
    // bring fewer than count.
    got = 0;
    if (m_handle == nullptr) {
        return fail(LineCall::Read, kLineNotOpen);
    }
    if (!ReadFile(handleOf(m_handle), into, static_cast<DWORD>(count), &read, nullptr)) {
        return fail(LineCall::Read);
    }
    got = read;
    return true;
}

bool Win32SerialLine::write(const std::uint8_t* from, std::size_t count, std::size_t& written) {
    DWORD sent = 0;
    written = 0;
    if (m_handle == nullptr) {
        return fail(LineCall::Write, kLineNotOpen);
    }
    if (!WriteFile(handleOf(m_handle), from, static_cast<DWORD>(count), &sent, nullptr)) {
        return fail(LineCall::Write);
    }
    // Stored before the length check, so after a timeout the caller still learns how many bytes
    // went out.
    written = sent;
    // A write that returns with bytes left ran out of its write timeout.
    return sent == count || fail(LineCall::Write, kLineTimedOut);
}

void Win32SerialLine::close() {
    if (m_handle != nullptr) {
        CloseHandle(handleOf(m_handle));
        // Null marks the line closed, so a second close, or the destructor after one, does not
        // close the handle twice.
        m_handle = nullptr;
    }
}

std::unique_ptr<SerialLine> Win32SerialLineFactory::makeLine() {
    // The new line starts closed; the caller owns it and opens it.
    return std::make_unique<Win32SerialLine>();
}

}  // namespace lumo
