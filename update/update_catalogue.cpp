#include "update/update_catalogue.h"

#include <cstring>
#include <fstream>

#include "platform/list_items.h"
#include "update/hex_record.h"
#include "update/input_file.h"

namespace lumo {
namespace fs = std::filesystem;

namespace {

constexpr char kEndOfText = 0x1A;
constexpr std::size_t kVersionIndex = 4;

bool isRecordLine(const std::string& line) {
    return line.size() >= 2 && line[0] == ':';
}

// Splits text-mode input into lines; answers false once a line is not a record.
class LineCollector {
public:
    explicit LineCollector(std::vector<std::string>& lines) : m_lines(lines) {}

    // Takes a chunk of raw bytes; false when reading must stop. Whole runs
    // between line feeds are appended at once: large files read fast, and
    // each line's string is allocated at its size.
    bool take(const char* data, std::size_t size, bool& ended) {
        if (const void* eot = std::memchr(data, kEndOfText, size)) {
            size = static_cast<std::size_t>(static_cast<const char*>(eot) - data);
            ended = true;
        }
        const char* at = data;
        const char* const end = data + size;
        if (at < end && m_pending_cr) {
            m_pending_cr = false;
            if (*at != '\n') {
                m_line.push_back('\r');  // a lone carriage return is part of the line
            }
        }
        while (at < end) {
            const auto* feed =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* stop = feed != nullptr ? feed : end;
            const bool cr_before_stop = stop > at && stop[-1] == '\r';
            // A carriage return just before a line feed is dropped; one at the
            // chunk's end waits for the next chunk's first byte.
            m_line.append(at, static_cast<std::size_t>(stop - at) - (cr_before_stop ? 1 : 0));
            if (feed == nullptr) {
                m_pending_cr = cr_before_stop;
                break;
            }
            if (!endLine()) {
                return false;
            }
            at = feed + 1;
        }
        return true;
    }

    // The end of the text: a last line without a line feed counts.
    bool finish() {
        if (m_pending_cr) {
            m_line.push_back('\r');
            m_pending_cr = false;
        }
        return m_line.empty() || endLine();
    }

private:
    bool endLine() {
        m_lines.emplace_back(m_line);  // a copy at the line's own size
        m_line.clear();
        return isRecordLine(m_lines.back());
    }

    std::vector<std::string>& m_lines;
    std::string m_line;
    bool m_pending_cr = false;
};

}  // namespace

std::vector<FoundFile> FolderUpdateFiles::find() {
    std::vector<FoundFile> found;
    std::error_code ec;
    fs::directory_iterator it(m_folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 &&
            ListItems::equalIgnoringCase(std::string_view(name).substr(name.size() - 4), ".hex")) {
            found.push_back({name, it->path()});
        }
    }
    return found;
}

std::string FolderUpdateFiles::folder() const {
    std::error_code ec;
    const fs::path whole = fs::weakly_canonical(fs::absolute(m_folder, ec), ec);
    return ec ? m_folder.string() : whole.string();
}

bool readRecordLines(const fs::path& path, std::vector<std::string>& lines) {
    if (inputFileProblem(path, kMaxUpdateFileBytes)) {
        return false;  // a FIFO would block the read, a device never end it
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    LineCollector collector(lines);
    char chunk[64 * 1024];
    bool ended = false;
    while (!ended && in) {
        in.read(chunk, sizeof chunk);
        if (!collector.take(chunk, static_cast<std::size_t>(in.gcount()), ended)) {
            return false;
        }
    }
    if (in.bad()) {
        return false;
    }
    return collector.finish();
}

bool splitRecordLines(std::string_view text, std::vector<std::string>& lines) {
    LineCollector collector(lines);
    bool ended = false;
    return collector.take(text.data(), text.size(), ended) && collector.finish();
}

std::optional<UpdateFile> loadUpdateFile(const fs::path& path) {
    std::vector<std::string> lines;
    if (!readRecordLines(path, lines)) {
        return std::nullopt;
    }
    return acceptUpdateLines(std::move(lines));
}

std::optional<UpdateFile> acceptUpdateText(std::string_view bytes, FileRejection* why) {
    std::vector<std::string> lines;
    if (!splitRecordLines(bytes, lines)) {
        if (why != nullptr) {
            *why = {FileRejection::Kind::NotARecordLine, lines.size(), lines.back()};
        }
        return std::nullopt;
    }
    return acceptUpdateLines(std::move(lines), why);
}

std::optional<UpdateFile> acceptUpdateLines(std::vector<std::string> lines, FileRejection* why) {
    const auto reject = [why](FileRejection::Kind kind, std::size_t line, std::string text) {
        if (why != nullptr) {
            *why = {kind, line, std::move(text)};
        }
        return std::nullopt;
    };
    UpdateFile file;
    file.lines = std::move(lines);
    if (file.lines.size() < 2 || file.lines.back() != kEndOfFileRecord) {
        return reject(FileRejection::Kind::NoEndRecord, file.lines.size(),
                      file.lines.empty() ? std::string() : file.lines.back());
    }
    file.lines.pop_back();
    const HexRecord last(file.lines.back(), 0);
    if (last.bytes().size() <= kVersionIndex) {
        return reject(FileRejection::Kind::NoVersion, file.lines.size(), {});
    }
    file.version = last.bytes()[kVersionIndex];
    return file;
}

}  // namespace lumo
