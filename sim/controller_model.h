// The Lumo Controller behind its bootloader, as seen from the serial line:
// program memory, a 256-byte data EEPROM holding the settings block, the
// replies to every command, a restart, and faults a test can switch on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/frame_reader.h"

namespace lumo::sim {

inline constexpr std::uint32_t kEepromBase = 0xF00000;
inline constexpr std::uint32_t kEepromSize = 256;
inline constexpr std::uint32_t kSettingsOffset = 0x10;
inline constexpr std::uint32_t kEraseBlockSize = 64;  // one erase row
inline constexpr std::size_t kInfoReplySize = 26;
inline constexpr std::uint8_t kErased = 0xFF;

inline constexpr std::uint32_t kBootloaderEnd = 0x1000;  // the bootloader's own area lies below

// Status bytes of an acknowledgement.
inline constexpr std::uint8_t kStatusDone = 0x01;
inline constexpr std::uint8_t kStatusRefused = 0x00;         // locked, or data count wrong
inline constexpr std::uint8_t kStatusAddressRefused = 0xFE;  // bootloader area or past the end
inline constexpr std::uint8_t kStatusUnknownCommand = 0xFF;

// Program memory of the controller with this device id, in bytes.
std::uint32_t flashSizeFor(const std::array<std::uint8_t, 2>& device_id);

// A frame or a reply that the line loses, as a loose contact, a worn cable or
// a USB hub that drops a transfer does.
struct LineLoss {
    enum class Kind {
        FrameLost,         // the frame never reaches the controller, nor `after` frames behind it
        ReplyLost,         // the controller carries the frame out; its reply never comes back
        NoiseBeforeReply,  // stray bytes reach the tool just before the reply
    };
    Kind kind = Kind::FrameLost;
    std::uint8_t command = 0;  // the command code whose frames are counted
    unsigned nth = 1;          // which frame of that command, counted from 1
    unsigned after = 0;        // FrameLost: the frames of any command just behind it lost too
};

// The stray bytes of LineLoss::Kind::NoiseBeforeReply; one of them looks like a sync byte.
inline constexpr std::array<std::uint8_t, 3> kLineNoise{0xFF, 0x55, 0x00};

struct Faults {
    bool silent = false;               // answers nothing at all
    bool wrong_info_header = false;    // the ReadInfo reply's header differs from the command
    bool no_eeprom_reply = false;      // ReadEPROM goes unanswered
    bool no_flash_read_reply = false;  // ReadFlash goes unanswered
    bool wrong_eeprom_header = false;
    bool refuse_eeprom_writes = false;  // WriteEPROM acknowledged with status 0, nothing stored
    bool wrong_checksum = false;        // the Checksum reply is off by one
    bool wrong_checksum_high = false;   // the Checksum reply's high byte is off by one
    bool silent_erase = false;          // EraseFlash erases but never acknowledges
    bool no_eeprom_reply_after_restart = false;  // ReadEPROM unanswered once restarted
    bool stores_other_speed = false;             // a written speed limit byte is stored one higher
    std::optional<unsigned> silent_after_packets;  // silence once this many data packets came
    // A WriteFlash over this address is refused with status 0, nothing written.
    std::optional<std::uint32_t> refuse_flash_at;
    // The reply to this data packet (counted from 1) is held back and goes
    // out just before the reply to the next frame: one packet late.
    std::optional<unsigned> late_reply_to_packet;
    std::vector<LineLoss> line_losses;
};

// The build of the bootloader the controller answers as. Nothing in the
// replies tells them apart but the version in ReadInfo.
enum class BootloaderBuild {
    Newer,  // several write blocks a packet; writes and erases below 0x1000 refused
    // The 2018 code generator's build (version 19 00): a receive buffer of one
    // write block and its header, the latch committed one byte early across a
    // block, no lower bound, and Reset answered with its header.
    CodeGenerator2018,
};

// A frame longer than the 2018 build's receive buffer holds: on the real
// controller it runs past the buffer into the bootloader's other variables.
struct Overrun {
    unsigned frame = 0;   // whole frames received, this one counted
    unsigned packet = 0;  // data packets received, this one counted
    std::uint8_t command = 0;
    std::uint32_t address = 0;
    std::uint16_t length = 0;     // its data bytes
    std::size_t buffer_size = 0;  // what the receive buffer holds
};

// "WriteFlash of 192 data bytes at 0x001018 (frame 7, data packet 3) ran past
// the 73-byte receive buffer"
std::string describe(const Overrun& overrun);

// What a reply carries in place of the two unlock bytes. The bootloader wipes
// its copy of the keys once it has used them: every build after an erase,
// some also after a write.
enum class UnlockReply {
    ClearedAfterErase,   // 00 00 after a done EraseFlash, as sent otherwise
    ClearedAfterWrites,  // 00 00 after a done EraseFlash, WriteFlash or WriteEPROM
    Echoed,              // as sent, always
};

struct ControllerOptions {
    BootloaderBuild build = BootloaderBuild::Newer;
    // ReadInfo reply bytes 10-11; when not given, the build's: 01 02, or 19 00.
    std::optional<std::array<std::uint8_t, 2>> bootloader;
    std::array<std::uint8_t, 2> device_id{0x0A, 0x55};  // ReadInfo reply bytes 16-17
    std::array<std::uint8_t, 4> user_id{};              // ReadInfo reply bytes 22-25
    std::array<std::uint8_t, 12> settings{5, 2, 3, 0x21, 25, 0x11, 0x22, 0, 0, 0, 0, 0x33};
    std::optional<std::uint32_t> flash_size;  // when not given, the device id's
    std::uint32_t restart_ms = 150;           // input ignored for this long after Restart
    // The longest packet taken, its 10-byte header counted, told in ReadInfo
    // bytes 12-13; a longer WriteFlash or WriteEPROM is refused. 0 tells
    // nothing, and any packet a frame holds is taken.
    std::uint16_t max_packet = 256;
    std::uint8_t write_block = 64;     // the write latch, told in ReadInfo byte 21
    std::uint32_t write_ms = 2;        // time a WriteFlash takes before its reply
    std::uint32_t eeprom_byte_ms = 4;  // time each byte of a WriteEPROM takes
    // Leniencies no real controller has, for tests that need them: flash
    // written without an erase, writes anywhere in memory, and a checksum
    // whose odd last byte counts alone as a low byte.
    bool overwrite_flash = false;
    bool write_anywhere = false;
    bool odd_checksum_low_byte = false;
    UnlockReply unlock_reply = UnlockReply::ClearedAfterErase;
    bool answers_reset = false;  // Reset first sends its header back, as some builds do (2018's)
    // ReadFlash answers zeros for every byte, as a part whose program memory
    // is read-protected does; the bootloader's own Checksum still adds the
    // bytes held.
    bool read_protected = false;
    Faults faults;
    std::uint32_t erase_row_ms = 2;  // time each 64-byte row of an erase takes

    std::uint32_t flashSize() const { return flash_size.value_or(flashSizeFor(device_id)); }
    std::array<std::uint8_t, 2> bootloaderVersion() const;
    bool answersReset() const;
    // The 2018 build keeps no lower bound: its writes and erases go anywhere in flash.
    bool writesAnywhere() const;
    // What the receive buffer holds after the sync byte: the nine header bytes
    // and, on the 2018 build, one write block; 0 when it takes any frame.
    std::size_t receiveBuffer() const;
    // The 2018 build counts a read's length in 8 bits: a read of 256 bytes or
    // more never ends.
    bool readsEndBelow256() const;
};

// What the controller did with one frame: the reply (empty for none) and
// how long after the frame it goes out.
struct Response {
    std::vector<std::uint8_t> reply;
    std::uint32_t delay_ms = 0;
};

class ControllerModel {
public:
    explicit ControllerModel(const ControllerOptions& options);

    // Takes received bytes at a time in milliseconds; gives the frames they
    // completed with their responses, in order.
    struct Exchange {
        Frame frame;
        Response response;
        bool overran = false;  // the frame ran past the receive buffer
    };
    std::vector<Exchange> receive(const std::uint8_t* bytes, std::size_t count,
                                  std::uint64_t now_ms);

    Response execute(const Frame& frame, std::uint64_t now_ms);

    const std::vector<std::uint8_t>& flash() const { return m_flash; }
    const std::array<std::uint8_t, kEepromSize>& eeprom() const { return m_eeprom; }
    std::array<std::uint8_t, 12> settings() const;
    bool restarting(std::uint64_t now_ms) const { return now_ms < m_restart_until; }

    // What tests count, and the faults they change while the model runs,
    // e.g. to break a line mid-upload.
    unsigned framesReceived() const { return m_frames; }  // every command, whole
    unsigned packetsReceived() const { return m_packets; }
    unsigned restarts() const { return m_restarts; }
    unsigned erases() const { return m_erases; }
    // The frames of one command that came down the line, lost ones counted.
    unsigned framesOnLine(std::uint8_t code) const { return m_on_line[code]; }
    // The frames that ran past the receive buffer, in order.
    const std::vector<Overrun>& overruns() const { return m_overruns; }
    Faults& faults() { return m_options.faults; }

private:
    // Holds back the reply of the packet that the fault answers late, and
    // puts a reply held back in front of this one.
    void delayReply(const Frame& frame, Response& response);
    // Counts the frame as it came down the line; answers the loss that
    // strikes it, if any, and whether the frame itself is lost.
    const LineLoss* lossFor(const Frame& frame);
    bool frameLost(const LineLoss* loss);
    Response readInfo(const Frame& frame) const;
    Response writeFlash(const Frame& frame);
    // The bytes of a WriteFlash into flash, through the latch as the build
    // commits it, up to the end of flash; false when it ran past the end.
    bool program(const Frame& frame);
    void programLatchedOneByteEarly(const Frame& frame);
    void programCell(std::uint32_t address, std::uint8_t byte);
    void noteOverrun(const Frame& frame);
    Response eraseFlash(const Frame& frame);
    Response readEeprom(const Frame& frame);
    Response readFlash(const Frame& frame);
    // A read too long for this build's counter: its header goes out, and the
    // bootloader stays in the read loop.
    bool readNeverEnds(const Frame& frame, Response& response);
    Response writeEeprom(const Frame& frame);
    Response checksum(const Frame& frame) const;

    // The acknowledgement of a command carried out, with the unlock bytes
    // wiped where this build wipes them.
    Response done(const Frame& frame) const;
    bool takesPacket(const Frame& frame) const;
    bool inFlash(std::uint32_t address, std::uint32_t count) const;
    bool writable(std::uint32_t address, std::uint32_t count) const;
    std::uint8_t flashByte(std::uint32_t address) const;
    static bool inEeprom(std::uint32_t address);

    ControllerOptions m_options;
    FrameReader m_reader;
    std::vector<std::uint8_t> m_flash;
    std::array<std::uint8_t, kEepromSize> m_eeprom{};
    std::vector<std::uint8_t> m_held_reply;  // a reply that goes out one frame late
    std::array<unsigned, 256> m_on_line{};   // frames of each command sent down the line
    unsigned m_frames_to_lose = 0;           // frames behind a lost one that are lost too
    std::uint64_t m_restart_until = 0;
    unsigned m_frames = 0;
    unsigned m_packets = 0;
    unsigned m_restarts = 0;
    unsigned m_erases = 0;
    bool m_stuck_in_read = false;  // a read that never ends holds the bootloader
    std::vector<Overrun> m_overruns;
};

}  // namespace lumo::sim
