// Files the tool reads: at most as large as their kind may be.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"
#include "update/input_file.h"
#include "words/file_words.h"

namespace lumo::test {
namespace {

TEST(InputFile, AFileOfExactlyItsLimitIsTakenAndOneByteMoreIsNot) {
    TempFolder folder;
    const std::filesystem::path file = folder.write("file", "");
    const std::pair<std::uintmax_t, const char*> limits[] = {
        {kMaxUpdateFileBytes, "larger than 16 MiB"},
        {kMaxBackupFileBytes, "larger than 1 MiB"},
    };
    for (const auto& [limit, problem] : limits) {
        std::filesystem::resize_file(file, limit);  // sparse: no disk is used
        EXPECT_EQ(inputProblemText(inputFileProblem(file, limit)), "") << limit;
        std::filesystem::resize_file(file, limit + 1);
        EXPECT_EQ(inputProblemText(inputFileProblem(file, limit)), problem) << limit;
    }
}

TEST(InputFile, AFileWhoseSizeNeedsMoreThan32BitsIsTooLarge) {
    // A 32-bit program's size_t ends below 4 GiB: the size is taken whole,
    // not as the few bytes past it, and nothing is read.
    TempFolder folder;
    const std::filesystem::path file = folder.write("file", "");
    std::filesystem::resize_file(file, (std::uintmax_t{1} << 32) + 1);
    std::string bytes;
    EXPECT_EQ(inputProblemText(readInputFile(file, kMaxUpdateFileBytes, bytes)),
              "larger than 16 MiB");
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace lumo::test
