// Writes the first inputs of the reply, frame and backup targets: one visit
// of the tool to the simulated controller, as the replies it got and as the
// bytes it sent, and a settings backup.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "update/settings_backup.h"
#include "fakes/model_line.h"
#include "fuzz/fuzz_rig.h"

namespace {

// Creates missing parent folders first. If the file can't be opened, the stream is already in its
// failed state, the write does nothing and the result is false.
bool writeFile(const std::filesystem::path& path, const lumo::test::Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumo_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    lumo::fuzz::FuzzRig rig;
    lumo::sim::ControllerModel model{lumo::sim::ControllerOptions{}};
    lumo::test::Bytes tape;
    lumo::test::Bytes sent;
    // Each reply goes on the tape behind one length byte, so a reply of 3 bytes adds 4 and an
    // empty one adds a single 0; that byte can tell lengths up to 255. Sent frames are joined with
    // nothing between them. The lambda holds model, tape and sent by reference, so they must
    // outlive the visit.
    rig.script->responder = [&](const lumo::test::Bytes& frame) {
        sent.insert(sent.end(), frame.begin(), frame.end());
        lumo::test::Bytes reply = lumo::test::modelReplies(model, frame, rig.clock.nowMs());
        tape.push_back(static_cast<std::uint8_t>(reply.size()));
        tape.insert(tape.end(), reply.begin(), reply.end());
        return reply;
    };
    lumo::fuzz::visitController(rig);
    const lumo::SettingsBlock settings{5, 2, 3, 0x21, 25, {0x11, 0x22, 0, 0, 0, 0, 0x33}};
    const std::string backup = lumo::backupJson(
        {"0102", "0A55", "Bootloader: 0102, Device ID: 0A55 Soft: 05", settings, settings});
    // The && stops at the first file that fails: the ones after it are not written, and the
    // program ends with 1.
    const bool written = writeFile(corpus / "controller_replies" / "visit", tape) &&
                         writeFile(corpus / "sim_frames" / "visit", sent) &&
                         writeFile(corpus / "backup_file" / "backup.json",
                                   lumo::test::Bytes(backup.begin(), backup.end()));
    return written ? 0 : 1;
}
