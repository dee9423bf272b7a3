// Firmware update files: finding the *.hex files of a folder and deciding
// which are offered, with the software version each one carries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_file.h"

namespace lumo {

inline constexpr const char* kEndOfFileRecord = ":00000001FF";

struct FoundFile {
    std::string name;  // with its extension, without any folder
    std::filesystem::path path;
};

// Where update files come from, in the order they are found.
class UpdateFileFinder {
public:
    virtual ~UpdateFileFinder() = default;
    virtual std::vector<FoundFile> find() = 0;
    // Where they are looked for, as a person finds it: the folder's whole
    // path; empty where they come from no one folder.
    virtual std::string folder() const { return {}; }
};

// The entries of one folder whose names end in ".hex", in any letter case.
class FolderUpdateFiles final : public UpdateFileFinder {
public:
    explicit FolderUpdateFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::vector<FoundFile> find() override;
    std::string folder() const override;

private:
    std::filesystem::path m_folder;
};

// Reads a file as text, a line at a time: a carriage return just before a
// line feed is dropped, a 0x1A byte ends the text, and a last line without a
// line feed counts. Stops at the first line that is shorter than 2
// characters or does not begin with ':', and then answers false; also false
// when the file cannot be read, is no regular file or is larger than 16 MiB.
bool readRecordLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// The same rules for text already in memory, for the tests and the fuzz
// targets.
bool splitRecordLines(std::string_view text, std::vector<std::string>& lines);

// The update file at `path` when it is accepted: at least one record line
// before a last line that is exactly ":00000001FF". The version is byte 4 of
// the last record line before it; a file whose last record line is too short
// to hold that byte carries no version and is not accepted.
std::optional<UpdateFile> loadUpdateFile(const std::filesystem::path& path);

// Why bytes are not an update file, for the one who must mend it: the line
// at fault (from 1) and what it holds.
struct FileRejection {
    enum class Kind {
        NotARecordLine,  // a line shorter than 2 bytes or not beginning with ':'
        NoEndRecord,     // the last line is not exactly ":00000001FF", or no record is before it
        NoVersion,       // the record before the end record is too short to hold the version
    };
    Kind kind = Kind::NoEndRecord;
    std::size_t line = 0;
    std::string text;
};

// The same for the file's bytes read whole (readInputFile): an upload sends
// and names in its history the one reading of the file. Where they are not
// accepted, `why` (when given) says why.
std::optional<UpdateFile> acceptUpdateText(std::string_view bytes, FileRejection* why = nullptr);

// The same acceptance for record lines already read.
std::optional<UpdateFile> acceptUpdateLines(std::vector<std::string> lines,
                                            FileRejection* why = nullptr);

}  // namespace lumo
