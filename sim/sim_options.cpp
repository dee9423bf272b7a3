/*
 * Turns the command line into a SimOptions, driven by tables that pair an option's name with a
 * setter or with the bool field it switches on. parseSimOptions declares the table entries to
 * CLI11, lets it parse, and then tells errors in a fixed order: what CLI11 itself refuses, a word
 * it does not know, and last the first value a setter refused. Setters write straight into the
 * options and answer false for a value they do not take, so after a failed parse the options may
 * be partly set. The check for a missing value reads the same tables as the declaration.
 */
#include "sim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include <CLI/CLI.hpp>

#include "platform/nearest_word.h"

namespace lumo::sim {
namespace {

bool parseNumber(const std::string& text, unsigned long max, unsigned long& value) {
    // strtoul would take these: it wraps -1 to its largest value, and for an empty text it gives 0
    // with end at the terminator, which would pass the test below.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    // strtoul sets errno when a number is too large but never clears it, so an old error would
    // refuse a good value.
    errno = 0;
    char* end = nullptr;
    // Base 0 also reads a leading 0 as octal: 010 is 8, and 09 is refused because reading stops at
    // the 9.
    value = std::strtoul(text.c_str(), &end, 0);  // decimal, or 0x... hexadecimal
    return errno == 0 && end != nullptr && *end == '\0' && value <= max;
}

// Reads exactly two digits for each byte, in the order typed: 0A55 with a count of 2 gives 0x0A,
// then 0x55. The length is checked first, so substr stays inside the text; the caller provides
// room for count bytes. A bad digit in a later pair returns false with the earlier bytes already
// written.
bool parseHexBytes(const std::string& text, std::uint8_t* into, std::size_t count) {
    if (text.size() != count * 2) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        unsigned long byte = 0;
        if (!parseNumber("0x" + text.substr(i * 2, 2), 0xFF, byte)) {
            return false;
        }
        into[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

using ValueSetter = std::function<bool(SimOptions&, const std::string&)>;

// Makes a setter for one of the settings bytes, which takes 0 to 0xFF. The index is captured by
// value because the setter lives on in the option table after this call has returned.
ValueSetter byteAt(std::size_t settings_index) {
    return [settings_index](SimOptions& o, const std::string& text) {
        unsigned long value = 0;
        if (!parseNumber(text, 0xFF, value)) {
            return false;
        }
        o.controller.settings[settings_index] = static_cast<std::uint8_t>(value);
        return true;
    };
}

// A time in milliseconds, into a field of the controller's or the server's options.
template <typename Part>
ValueSetter milliseconds(Part SimOptions::*part, std::uint32_t Part::*field) {
    // The two member pointers are followed in turn, first to the part of the options, then to the
    // field in it, so one setter serves the controller's and the server's times alike. The limit
    // of 600000 is ten minutes and fits the 32-bit field.
    return [part, field](SimOptions& o, const std::string& text) {
        unsigned long value = 0;
        if (!parseNumber(text, 600000, value)) {
            return false;
        }
        (o.*part).*field = static_cast<std::uint32_t>(value);
        return true;
    };
}

// "COMMAND:K" (the K-th frame of that command, from 1), with "+N" after it
// for a frame loss: the N frames behind it lost too.
ValueSetter lineLoss(LineLoss::Kind kind) {
    return [kind](SimOptions& o, const std::string& text) {
        static const std::map<std::string, std::uint8_t> kCommands = {
            {"read-info", command::kReadInfo},     {"read-flash", command::kReadFlash},
            {"write-flash", command::kWriteFlash}, {"erase-flash", command::kEraseFlash},
            {"read-eeprom", command::kReadEeprom}, {"write-eeprom", command::kWriteEeprom},
            {"checksum", command::kChecksum},      {"reset", command::kRestart},
        };
        const std::size_t colon = text.find(':');
        const std::size_t plus = text.find('+', colon == std::string::npos ? 0 : colon);
        const auto code = kCommands.find(text.substr(0, colon));
        // Without a colon there is no count to cut out, so this test has to come before the substr
        // calls below. A +N is taken for a lost frame only; the other kinds refuse it.
        if (colon == std::string::npos || code == kCommands.end() ||
            (plus != std::string::npos && kind != LineLoss::Kind::FrameLost)) {
            return false;
        }
        unsigned long nth = 0;
        unsigned long after = 0;
        // For write-flash:3+2 the colon is at 11 and the plus at 13, so the count is the one
        // character at 12, the 3, and the 2 follows the plus. Without a plus the length wraps to a
        // huge number and substr stops at the end of the text.
        const std::string count = text.substr(colon + 1, plus - colon - 1);
        // K counts from 1, so 0 names no frame. A plus with nothing behind it is refused too, as
        // parseNumber takes no empty text; without a plus, N stays 0.
        if (!parseNumber(count, 1000000, nth) || nth == 0 ||
            (plus != std::string::npos && !parseNumber(text.substr(plus + 1), 1000, after))) {
            return false;
        }
        // Added to the list and not put in place of it, so options given again, or of another
        // kind, all take effect together.
        o.controller.faults.line_losses.push_back(
            {kind, code->second, static_cast<unsigned>(nth), static_cast<unsigned>(after)});
        return true;
    };
}

// Built on the first call and then shared by declareOptions and valueMismatch, so a value option
// added here is both declared and known to the check for a missing value. A setter may write its
// field before it answers false; the refusal then fails the whole command line.
const std::map<std::string, ValueSetter>& valueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"--link",
         [](SimOptions& o, const std::string& t) {
             // An empty path is refused, because main takes an empty link_path to mean that no
             // link was asked for; the dump and log paths below follow the same rule.
             o.link_path = t;
             return !t.empty();
         }},
        {"--dump",
         [](SimOptions& o, const std::string& t) {
             o.dump_path = t;
             return !t.empty();
         }},
        {"--log",
         [](SimOptions& o, const std::string& t) {
             o.serve.log_path = t;
             return !t.empty();
         }},
        {"--bootloader",
         [](SimOptions& o, const std::string& t) {
             std::array<std::uint8_t, 2> version{};
             // The field gets an array first, so that data() has something to point into;
             // parseHexBytes then fills it in place.
             o.controller.bootloader = version;
             return parseHexBytes(t, o.controller.bootloader->data(), 2);
         }},
        {"--build",
         [](SimOptions& o, const std::string& t) {
             static const std::map<std::string, BootloaderBuild> builds = {
                 {"newer", BootloaderBuild::Newer},
                 {"2018", BootloaderBuild::CodeGenerator2018},
             };
             const auto build = builds.find(t);
             if (build == builds.end()) {
                 return false;
             }
             o.controller.build = build->second;
             return true;
         }},
        {"--device-id",
         [](SimOptions& o, const std::string& t) {
             return parseHexBytes(t, o.controller.device_id.data(), 2);
         }},
        {"--software-version", byteAt(0)},
        {"--fob1", byteAt(1)},
        {"--fob2", byteAt(2)},
        {"--remote", byteAt(3)},
        {"--speed", byteAt(4)},
        {"--reserved",
         [](SimOptions& o, const std::string& t) {
             // The seven bytes behind the five that byteAt sets: indexes 5 to 11, typed as 14 hex
             // digits.
             return parseHexBytes(t, o.controller.settings.data() + 5, 7);
         }},
        {"--flash-kib",
         [](SimOptions& o, const std::string& t) {
             unsigned long kib = 0;
             // The limit keeps the product well within 32 bits: 4096 KiB is 4194304 bytes. Zero
             // would leave no flash at all and is refused.
             if (!parseNumber(t, 4096, kib) || kib == 0) {
                 return false;
             }
             o.controller.flash_size = static_cast<std::uint32_t>(kib * 1024);
             return true;
         }},
        {"--restart-ms", milliseconds(&SimOptions::controller, &ControllerOptions::restart_ms)},
        {"--max-packet",
         [](SimOptions& o, const std::string& t) {
             unsigned long bytes = 0;
             // Bounded by the 16-bit field it is cast to. Zero passes here, as the usage text
             // gives it a meaning of its own.
             if (!parseNumber(t, 0xFFFF, bytes)) {
                 return false;
             }
             o.controller.max_packet = static_cast<std::uint16_t>(bytes);
             return true;
         }},
        {"--write-ms", milliseconds(&SimOptions::controller, &ControllerOptions::write_ms)},
        {"--latency-ms", milliseconds(&SimOptions::serve, &ServeOptions::latency_ms)},
        {"--eeprom-byte-ms",
         milliseconds(&SimOptions::controller, &ControllerOptions::eeprom_byte_ms)},
        {"--refuse-flash-at",
         [](SimOptions& o, const std::string& t) {
             unsigned long address = 0;
             // The bound matters where unsigned long has 64 bits: without it, 0x100001000 would be
             // cut to 0x1000 and name another address.
             if (!parseNumber(t, 0xFFFFFFFF, address)) {
                 return false;
             }
             o.controller.faults.refuse_flash_at = static_cast<std::uint32_t>(address);
             return true;
         }},
        {"--late-reply",
         [](SimOptions& o, const std::string& t) {
             unsigned long packet = 0;
             // This is the number of one packet, so 0 is refused; --silent-after below takes a
             // count of packets and lets 0 through.
             if (!parseNumber(t, 1000000, packet) || packet == 0) {
                 return false;
             }
             o.controller.faults.late_reply_to_packet = static_cast<unsigned>(packet);
             return true;
         }},
        {"--unlock-reply",
         [](SimOptions& o, const std::string& t) {
             static const std::map<std::string, UnlockReply> modes = {
                 {"cleared-after-erase", UnlockReply::ClearedAfterErase},
                 {"cleared-after-writes", UnlockReply::ClearedAfterWrites},
                 {"echoed", UnlockReply::Echoed},
             };
             const auto mode = modes.find(t);
             if (mode == modes.end()) {
                 return false;
             }
             o.controller.unlock_reply = mode->second;
             return true;
         }},
        {"--lose-frame", lineLoss(LineLoss::Kind::FrameLost)},
        {"--lose-reply", lineLoss(LineLoss::Kind::ReplyLost)},
        {"--noise-before-reply", lineLoss(LineLoss::Kind::NoiseBeforeReply)},
        {"--silent-after",
         [](SimOptions& o, const std::string& t) {
             unsigned long packets = 0;
             if (!parseNumber(t, 1000000, packets)) {
                 return false;
             }
             o.controller.faults.silent_after_packets = static_cast<unsigned>(packets);
             return true;
         }},
    };
    return options;
}

// Pointers to members name a field without needing an object, so the table can be built once and
// applied to whichever SimOptions is being parsed. A new bool in Faults gets its option by one
// line here; flags() picks it up from there.
const std::map<std::string, bool Faults::*>& faultFlags() {
    static const std::map<std::string, bool Faults::*> flags = {
        {"--silent", &Faults::silent},
        {"--wrong-info-header", &Faults::wrong_info_header},
        {"--no-eeprom-reply", &Faults::no_eeprom_reply},
        {"--no-flash-read-reply", &Faults::no_flash_read_reply},
        {"--wrong-eeprom-header", &Faults::wrong_eeprom_header},
        {"--refuse-eeprom-writes", &Faults::refuse_eeprom_writes},
        {"--wrong-checksum", &Faults::wrong_checksum},
        {"--wrong-checksum-high", &Faults::wrong_checksum_high},
        {"--silent-erase", &Faults::silent_erase},
        {"--no-eeprom-reply-after-restart", &Faults::no_eeprom_reply_after_restart},
        {"--stores-other-speed", &Faults::stores_other_speed},
    };
    return flags;
}

// The same kind of table for bools that sit in ControllerOptions itself. It is a table of its own
// because a pointer to a member carries its class in its type.
const std::map<std::string, bool ControllerOptions::*>& leniencyFlags() {
    static const std::map<std::string, bool ControllerOptions::*> flags = {
        {"--overwrite-flash", &ControllerOptions::overwrite_flash},
        {"--write-anywhere", &ControllerOptions::write_anywhere},
        {"--odd-checksum-low-byte", &ControllerOptions::odd_checksum_low_byte},
        {"--answer-reset", &ControllerOptions::answers_reset},
        {"--read-protected", &ControllerOptions::read_protected},
    };
    return flags;
}

// Every option without a value, with the field it sets.
using FlagField = std::function<bool&(SimOptions&)>;
// Joins four fixed entries and the two tables above into one map, built once by the static's
// initializer. Each function returns a reference to its field, and the bool& is spelled out
// because a lambda would otherwise return a copy, and setting that would change nothing. Both -h
// and --help lead to the same field.
const std::map<std::string, FlagField>& flags() {
    static const std::map<std::string, FlagField> all = [] {
        std::map<std::string, FlagField> named = {
            {"--help", [](SimOptions& o) -> bool& { return o.help; }},
            {"-h", [](SimOptions& o) -> bool& { return o.help; }},
            {"--version", [](SimOptions& o) -> bool& { return o.version; }},
            {"--pace", [](SimOptions& o) -> bool& { return o.serve.pace; }},
        };
        for (const auto& [name, field] : faultFlags()) {
            // The member pointer is copied into the lambda, which is called long after this loop
            // has ended; it is applied to the options passed in at that time.
            named[name] = [member = field](SimOptions& o) -> bool& {
                return o.controller.faults.*member;
            };
        }
        for (const auto& [name, field] : leniencyFlags()) {
            named[name] = [member = field](SimOptions& o) -> bool& { return o.controller.*member; };
        }
        return named;
    }();
    return all;
}

// Each option CLI11 knows, with what it sets; `bad_value` keeps the first
// value refused, in the words lumo-sim has for it.
void declareOptions(CLI::App& app, SimOptions& options, std::string& bad_value) {
    // CLI11 keeps a reference to the field and writes to it while parsing, so the options, like
    // bad_value below, have to outlive the parse.
    for (const auto& [name, field] : flags()) {
        app.add_flag(name, field(options));
    }
    for (const auto& [option, set] : valueOptions()) {
        // Taken as it comes, so that an option given again (--lose-frame)
        // adds to what the ones before set.
        app.add_option_function<std::string>(
               option,
               [&options, &bad_value, name = option, setter = set](const std::string& value) {
                   // The setter stands first in the test so that it runs even after an earlier
                   // refusal. A refusal is noted and not thrown, so parsing goes on, and an
                   // unknown option further along is still found and told in its place.
                   if (!setter(options, value) && bad_value.empty()) {
                       bad_value = "bad value for " + name + ": '" + value + "'";
                   }
               })
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        // CLI11 gives long names without their dashes, which are put back here to match what a
        // user types. Short names are left out, so -h is never a suggestion.
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    return names;
}

// What a word of the command line lacks, or carries that it takes none of:
// a value option without its value ("--speed" last, "--link="), a flag
// with one ("--pace=slow").
std::string valueMismatch(const std::vector<std::string>& args) {
    // Walks the words in the order typed. With --speed 25 --link= the first word skips over the
    // 25, and the third is split at its equals sign and told as "--link needs a value".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::size_t equals = args[i].find('=');
        const std::string name = args[i].substr(0, equals);
        if (valueOptions().contains(name)) {
            if (args[i] == name + "=" || (args[i] == name && i + 1 == args.size())) {
                return name + " needs a value";
            }
            // Without the skip, a value that looks like an option would be judged as one. A value
            // behind an equals sign is part of the same word, so there the next word must be
            // looked at.
            i += equals == std::string::npos ? 1 : 0;  // its value, which is no option
        } else if (equals != std::string::npos && flags().contains(name)) {
            return name + " takes no value";
        }
    }
    // Reached when no word fits either case; the caller still needs a text, since CLI11 has
    // refused the line.
    return "a value is missing";
}

}  // namespace

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                     std::string& error) {
    CLI::App app("lumo-sim");
    // These settings have to stand before declareOptions: CLI11's own help flag would clash with
    // the --help declared there, and option defaults reach only the options added after them.
    app.set_help_flag();                             // lumo-sim's own usage text answers --help
    app.allow_extras();                              // told below as an unknown option
    app.option_defaults()->disable_flag_override();  // a flag takes no value
    std::string bad_value;
    declareOptions(app, options, bad_value);
    try {
        app.parse(
            std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
    } catch (const CLI::ArgumentMismatch&) {
        // Caught ahead of ParseError, its base class, whose handler would otherwise take it and
        // give CLI11's wording.
        error = valueMismatch(args);
        return false;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    // Since extras are allowed, stray words without dashes end up here as well as unknown options;
    // the first one is told.
    if (const std::vector<std::string> unknown = app.remaining(); !unknown.empty()) {
        error = "unknown option '" + unknown.front() + "'";
        // What follows an equals sign is cut off before the comparison, so --sped=30 is compared
        // as --sped. An empty answer adds no suggestion to the message.
        const std::string meant =
            nearestWord(unknown.front().substr(0, unknown.front().find('=')), optionNames(app));
        if (!meant.empty()) {
            error += "; did you mean '" + meant + "'?";
        }
        return false;
    }
    // Empty when no setter refused its value, which also clears the caller's error on success. A
    // refused value fails the line even with --help or --version on it, since main looks at those
    // only after a good parse.
    error = bad_value;
    return bad_value.empty();
}

// This text is kept by hand: nothing derives it from the tables above, so an option added or
// removed there needs its change here too. Numbers in parentheses are defaults, which are set in
// the option structs and not here, so the two have to be kept in step. main prints the text as it
// stands, so the final line break is part of it.
const char* simUsage() {
    return R"(Usage: lumo-sim [options]
Serves a simulated Lumo Controller on a pseudo-terminal. The first line of
output is the terminal's path: open it as the serial port.

  --link PATH              also make a symbolic link PATH to the terminal
  --dump FILE              write program memory and EEPROM to FILE at exit
  --log FILE               log every frame received and the reply sent
  --pace                   move bytes no faster than a 19200 baud line
  --write-ms N             a flash write takes N ms before its reply (2)
  --eeprom-byte-ms N       each EEPROM byte written takes N ms (4)
  --restart-ms N           input is ignored for N ms after Restart (150)
  --max-packet N           the longest packet taken, its 10-byte header counted,
                           told in ReadInfo with the 64-byte write block; longer
                           writes are refused; 0 tells nothing (256)
  --latency-ms N           a USB adapter's latency timer: each reply reaches
                           the tool N ms late (0)
  --flash-kib N            program memory size in KiB (by device id: 64 for
                           0A56, 32 for the others)

Like the real bootloader, flash is erased in rows of 64 bytes to FF and a
write only clears bits; writes below 0x1000 (the bootloader's own area) or
past the end of flash are refused with status FE; a Checksum of an odd count
takes in the byte after the block. Replies echo the command's header, but
the bootloader wipes its copy of the unlock keys once it has used them, as
the builds of the real one differ in:
  --build BUILD            the bootloader build answered as: newer (the default)
                           or 2018, the 2018 code generator's build: version
                           19 00, a receive buffer of one 64-byte write block
                           and its 9 header bytes (73) although ReadInfo says
                           256, a longer frame logged as an overrun and carried
                           out; a write across a block commits the latch one
                           byte early: the last byte of each block but the
                           packet's last is held back and ANDed into the last
                           byte of the block where the packet ends, whether
                           the packet reaches that byte or not, status 01;
                           writes and erases below 0x1000 done; a write past
                           the end of flash answered FE after the bytes before
                           the end but the latch's last are written; Reset
                           answered with its header; a read (ReadFlash,
                           ReadEEData) of 256 bytes or more never ends: its
                           header goes out and nothing more is answered
  --unlock-reply MODE      what replies carry in place of the unlock bytes 55 AA:
                           cleared-after-erase: 00 00 after an erase, as sent
                           otherwise (the default); cleared-after-writes: 00 00
                           after an erase and after every write; echoed: as sent
  --answer-reset           Reset sends its header back before the restart
                           (by default it answers nothing)
  --read-protected         ReadFlash answers zeros, as a part whose program
                           memory is read-protected does; Checksum still adds
                           the bytes held

Leniencies no real controller has:
  --overwrite-flash        a flash write replaces the old bytes
  --write-anywhere         writes into the bootloader's area are taken
  --odd-checksum-low-byte  an odd last byte of a Checksum counts alone

Identity and settings:
  --bootloader HHHH        bootloader version, 4 hex digits (0102, or the
                           build's)
  --device-id HHHH         device id, 4 hex digits (0A55)
  --software-version N --fob1 N --fob2 N --remote N --speed N
                           settings bytes (5, 2, 3, 0x21, 25)
  --reserved HEX           the 7 reserved bytes, 14 hex digits

Faults:
  --silent                 answer nothing
  --wrong-info-header      ReadInfo reply with a wrong header
  --no-eeprom-reply        no ReadEPROM reply
  --no-flash-read-reply    no ReadFlash reply
  --wrong-eeprom-header    ReadEPROM reply with a wrong header
  --refuse-eeprom-writes   acknowledge WriteEPROM with status 0
  --wrong-checksum         Checksum replies off by one
  --wrong-checksum-high    Checksum replies off by one in their high byte
  --silent-erase           EraseFlash erases but never acknowledges
  --no-eeprom-reply-after-restart
                           ReadEPROM unanswered once the controller restarted
  --stores-other-speed     a written speed limit is stored one higher
  --silent-after N         go silent after N data packets
  --refuse-flash-at ADDR   refuse a flash write over ADDR with status 0
  --late-reply N           hold the reply to data packet N back and send it
                           just before the reply to the next command

A line that loses frames (each may be given more than once; COMMAND is
read-info, read-flash, write-flash, erase-flash, read-eeprom, write-eeprom,
checksum or reset, K counts that command's frames from 1):
  --lose-frame COMMAND:K[+N]
                           the K-th frame never reaches the controller, nor
                           do the N frames of any command behind it (0)
  --lose-reply COMMAND:K   the K-th frame is carried out, its reply is lost
  --noise-before-reply COMMAND:K
                           three stray bytes (FF 55 00) come before its reply

  --help                   show these options
  --version                show the version of lumo-sim
)";
}

}  // namespace lumo::sim
