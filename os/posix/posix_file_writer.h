// The files the window saves, written as lumo-cli writes its own: created
// whole beside their name and then linked (see new_file.h).
#pragma once

#include "platform/file_writer.h"

namespace lumo {

class PosixFileWriter final : public FileWriter {
public:
    bool createNew(const std::string& path, const std::string& text, std::string& error) override;
    bool replace(const std::string& path, const std::string& text, std::string& error) override;
};

}  // namespace lumo
