// The files the window saves on Windows, written whole or not at all: the
// text goes to a temporary file in the target's folder, is flushed to the
// disk, and then takes the target's name with MoveFileExW, which refuses a
// name that exists unless the file is to be replaced.
#pragma once

#include "platform/file_writer.h"

namespace lumo {

class Win32FileWriter final : public FileWriter {
public:
    bool createNew(const std::string& path, const std::string& text, std::string& error) override;
    bool replace(const std::string& path, const std::string& text, std::string& error) override;
};

}  // namespace lumo
