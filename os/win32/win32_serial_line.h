// The serial line on Windows: a COM port opened with CreateFileA, share mode
// 0, and driven with the comm API's synchronous calls.
#pragma once

#include <string>

#include "platform/serial_line.h"

namespace lumo {

class Win32SerialLine final : public SerialLine {
public:
    Win32SerialLine() = default;
    ~Win32SerialLine() override;
    Win32SerialLine(const Win32SerialLine&) = delete;
    Win32SerialLine& operator=(const Win32SerialLine&) = delete;

    bool open(const std::string& device_path) override;
    bool isOpen() const override { return m_handle != nullptr; }
    const LineFailure& lastFailure() const override { return m_failure; }
    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool purge() override;
    bool bytesWaiting(std::uint32_t& count) override;
    void waitForInput(std::size_t count, std::uint32_t ms) override;
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override;
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override;
    void close() override;

private:
    // Keeps how `call` failed and answers false: the reason is the system's
    // text for the thread's last error.
    bool fail(LineCall call);
    bool fail(LineCall call, std::string reason, OpenFailure open = OpenFailure::None);

    void* m_handle = nullptr;  // HANDLE; null when closed
    LineFailure m_failure;
};

class Win32SerialLineFactory final : public SerialLineFactory {
public:
    std::unique_ptr<SerialLine> makeLine() override;
};

}  // namespace lumo
