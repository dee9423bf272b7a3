// The record each upload leaves in the history: the JSON line, its escapes,
// its time, the file's SHA-256, and what turns the history off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "update/sha256.h"
#include "update/upload_history.h"

namespace lumo::test {
namespace {

// Compares the text and digest functions behind the upload history with fixed strings, without
// opening a file. finishedUpload fills a sample entry, uploadedFile supplies its file size and
// digest from the bytes given, and historyLine turns the entry into text. Several tests change a
// field or two of that entry and look at the line again, so a new value in the sample shifts what
// they expect. reasonAsWritten cuts a single value back out of the line, which lets the escapes be
// checked apart from the other fields.
TEST(Sha256, GivesTheStandardDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 448 bits: the padding's length no longer fits the block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // The longest rest whose padding fits its block, and a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(sha256Hex(bytes), digest) << bytes.size() << " bytes";
    }
}

TEST(Sha256, BytesAddedInPiecesGiveTheDigestOfTheirWhole) {
    std::string whole;
    for (int i = 0; i < 1000; ++i) {
        // Seven shares no factor with 256, so the bytes run through 256 different values before
        // they repeat. Neighbouring 64-byte blocks differ, and one lost or swapped with the next
        // changes what is hashed.
        whole += static_cast<char>(i * 7);
    }
    // Pieces within a block, across blocks' ends, of a block, of several.
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
        Sha256 digest;
        for (std::size_t at = 0; at < whole.size(); at += piece) {
            // substr shortens the last piece at the end of the text: in pieces of 64, 1000 bytes
            // make 15 full blocks and a rest of 40, which hex still has to count in.
            digest.add(std::string_view(whole).substr(at, piece));
        }
        EXPECT_EQ(digest.hex(), sha256Hex(whole)) << piece << "-byte pieces";
    }
}

HistoryEntry finishedUpload() {
    HistoryEntry entry;
    entry.time = "2024-05-02T08:30:00Z";
    entry.tool = "lumo-cli";
    entry.tool_version = "1.2";
    entry.port = "ttyUSB0";
    entry.bootloader = "0102";
    entry.device_id = "0A55";
    // The line shows these as twelve hex bytes in this order, five single values and then the
    // array of seven, so the decimal 25 appears as 19. The leading 5 is also what software_before
    // shows.
    entry.settings_before = SettingsBlock{5, 2, 3, 0x21, 25, {0x11, 0x22, 0, 0, 0, 0, 0x33}};
    // The empty braces zero the seven bytes of the array, and the line still writes them out as
    // 00. The decimal 30 appears as 1E.
    entry.settings_after = SettingsBlock{6, 1, 1, 0x12, 30, {}};
    // The second argument is the file's content, not a path: "abc" gives the size 3 and the digest
    // that the first test expects for those bytes.
    entry.file = uploadedFile("lumo_v6.hex", "abc");
    entry.outcome = HistoryOutcome::Finished;
    entry.state = "Upload finished, device was restarted and reconnected";
    return entry;
}

// The whole text is compared, so the order of the fields, the space after each colon and the
// newline at the end are all fixed here. A field added to the line has to be added to this string
// too.
TEST(HistoryLine, IsOneJsonObjectOnOneLineWithEveryField) {
    EXPECT_EQ(historyLine(finishedUpload()),
              "{\"time\": \"2024-05-02T08:30:00Z\", \"tool\": \"lumo-cli\", \"tool_version\": "
              "\"1.2\", \"port\": \"ttyUSB0\", \"bootloader\": \"0102\", \"device_id\": \"0A55\", "
              "\"software_before\": 5, \"software_after\": 6, \"file\": \"lumo_v6.hex\", "
              "\"file_size\": 3, \"file_sha256\": "
              "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\", \"outcome\": "
              "\"finished\", \"cause\": null, \"reason\": null, \"state\": \"Upload finished, "
              "device was restarted "
              "and reconnected\", \"written_again\": 0, \"settings_before\": \"05 02 03 21 19 11 "
              "22 00 00 00 00 33\", "
              "\"settings_after\": \"06 01 01 12 1E 00 00 00 00 00 00 00\"}\n");
}

TEST(HistoryLine, WhatIsNotKnownIsNull) {
    HistoryEntry refused;
    refused.time = "2024-05-02T08:30:00Z";
    refused.tool = "lumo_config";
    refused.port = "COM3";
    // The name is known although the file could not be read. Size and digest are left without a
    // value, which must come out as null and not as 0 or an empty text.
    refused.file = {"gone.hex", {}, {}};
    refused.outcome = HistoryOutcome::NotStarted;
    refused.reason = "the update file can no longer be read";
    const std::string line = historyLine(refused);
    for (const char* field :
         {"\"bootloader\": null", "\"device_id\": null", "\"software_before\": null",
          "\"software_after\": null", "\"file_size\": null", "\"file_sha256\": null",
          "\"state\": null", "\"settings_before\": null", "\"settings_after\": null",
          "\"outcome\": \"not started\""}) {
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }
    refused.outcome = HistoryOutcome::Stopped;
    EXPECT_NE(historyLine(refused).find("\"outcome\": \"stopped\""), std::string::npos);
}

// The JSON value a text is written as in the line.
std::string reasonAsWritten(const std::string& text) {
    HistoryEntry entry = finishedUpload();
    entry.reason = text;
    const std::string line = historyLine(entry);
    const std::string key = "\"reason\": ";
    const std::size_t start = line.find(key) + key.size();
    return line.substr(start, line.find(", \"state\"") - start);
}

TEST(HistoryLine, EscapesTextAsJsonAndBytesThatAreNoUtf8AsLumoCliShowsThem) {
    // A byte that is no UTF-8 goes through two steps: it becomes the four characters \xE9, then
    // JSON doubles the backslash. A reader that parses the line gets the four characters back, not
    // the byte. The overlong form would decode to the same character as a shorter one, so its
    // three bytes are shown one by one.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // UTF-8 as it is
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"caf\xE9.hex", "\"caf\\\\xE9.hex\""},          // Latin-1: the byte as \xE9
        {"\xE0\x83\xA9", "\"\\\\xE0\\\\x83\\\\xA9\""},  // overlong
        {"a\nb\t\x1B[2J\x7F", "\"a\\nb\\t\\u001b[2J\\u007f\""},
        {"\xC2\x9B[1m \xC2\xA0", "\"\\u009b[1m \xC2\xA0\""},  // a C1 control; no-break space stays
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(reasonAsWritten(text), json);
    }
}

TEST(HistoryLine, EveryControlCharacterIsEscaped) {
    // A file or port name holding any of them keeps the line valid JSON, on
    // one line, and says nothing to a terminal that shows the file.
    for (int c = 0x00; c < 0xA0; c = c == 0x1F ? 0x7F : c + 1) {
        std::string text = "a";
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // U+0080 to U+009F take two bytes in UTF-8, 0xC2 and then the code itself, so U+009B
            // is C2 9B. The second byte alone would be no UTF-8 and would take the \x form
            // instead.
            text += {static_cast<char>(0xC2), static_cast<char>(c)};
        }
        const std::string json = reasonAsWritten(text + "b");
        EXPECT_TRUE(std::all_of(json.begin(), json.end(),
                                [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }))
            << c << ": " << json;
        // Being printable is not enough: parsing must give back the very same bytes, so a control
        // character that was dropped or replaced fails here.
        EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text + "b") << c;
    }
}

TEST(HistoryLine, CarriesTheCauseAsACode) {
    HistoryEntry entry = finishedUpload();
    EXPECT_NE(historyLine(entry).find("\"cause\": null, \"reason\": null"), std::string::npos);
    entry.outcome = HistoryOutcome::Finished;
    UploadFailure failure;
    failure.severity = UploadSeverity::NotMatching;
    // A finished upload can still carry a cause. causeOf derives it from the failure's severity,
    // and the line holds a fixed code for it where null stood before.
    entry.cause = causeOf(failure);
    EXPECT_NE(historyLine(entry).find("\"cause\": \"checksum-mismatch\""), std::string::npos);
}

TEST(HistoryLine, TellsTheTimeInUtc) {
    using std::chrono::system_clock;
    EXPECT_EQ(utcTimeText(system_clock::from_time_t(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utcTimeText(system_clock::from_time_t(1714638600)), "2024-05-02T08:30:00Z");
    // Past the last second that 32 bits of seconds hold, on every build.
    const std::pair<std::int64_t, const char*> later[] = {
        {2147483647, "2038-01-19T03:14:07Z"},
        {2147483648, "2038-01-19T03:14:08Z"},
        {4102444800, "2100-01-01T00:00:00Z"},
    };
    for (const auto& [seconds, text] : later) {
        // The time point is built from a count of seconds and not through from_time_t, since
        // time_t may have only 32 bits and could not hold 2147483648.
        EXPECT_EQ(utcTimeText(system_clock::time_point(std::chrono::seconds(seconds))), text);
    }
}

TEST(HistoryLine, TheVariableTurnsTheHistoryOffWithAnyValueButEmptyOrZero) {
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& [value, off] : cases) {
        // A null pointer stands for a variable that is not set. It is replaced in the message
        // because streaming a null C string is undefined.
        EXPECT_EQ(historyTurnedOff(value), off) << (value ? value : "not set");
    }
}

}  // namespace
}  // namespace lumo::test
