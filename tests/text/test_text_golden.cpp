// Golden folders: tests/text/golden/<case>/ holds sample.txt (a text file's
// bytes), text.utf8 (its text, in UTF-8) and expected.ini ("encoding=" the
// name the reading gives, "mark=yes" or "no", and "default=" the encoding a
// caller names as the default, when one does). Each sample is read as the
// notepad reads a file, with the encoding detected, and decoded from memory
// alike. A new case needs no code.
#include "core/TextFiles.h"

#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> GoldenFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(RG_TEXT_GOLDEN_DIR)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::map<std::string, std::string> ReadKeys(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(ReadBytes(path));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

class TextGolden : public testing::TestWithParam<fs::path> {};

TEST_P(TextGolden, ReadsAsItsEncodingWithItsText) {
    const fs::path& folder = GetParam();
    auto keys = ReadKeys(folder / "expected.ini");
    ASSERT_TRUE(keys.count("encoding") && keys.count("mark")) << folder << ": expected.ini names neither";
    const CWString expectedEncoding = CWString::FromUtf8(keys["encoding"]);
    const bool expectedMark = keys["mark"] == "yes";
    const CWString defaultName = CWString::FromUtf8(keys["default"]);
    const CWString expectedText = CWString::FromUtf8(ReadBytes(folder / "text.utf8"));

    CWString encoding;
    rg_LuoJiXingLei hasMark(!expectedMark);
    TextFileStatus status = TextFileStatus::ReadFailed;
    std::int64_t undecoded = -1;
    const CWString text = ReadTextFile(CWString::FromUtf8((folder / "sample.txt").string()), encoding, &hasMark,
                                       defaultName, &status, &undecoded);
    EXPECT_EQ(status, TextFileStatus::Ok);
    EXPECT_EQ(encoding, expectedEncoding);
    EXPECT_EQ(hasMark.Value, expectedMark);
    EXPECT_EQ(text, expectedText);
    EXPECT_EQ(undecoded, 0) << "every byte read";

    const std::string bytes = ReadBytes(folder / "sample.txt");
    CMemBlock inMemory(bytes.data(), static_cast<int>(bytes.size()));
    CWString detected;
    ASSERT_EQ(DecodeTextFileBytes(inMemory, CWString(), detected, nullptr, nullptr, defaultName), TextFileStatus::Ok);
    EXPECT_EQ(detected, expectedEncoding);
    EXPECT_TRUE(inMemory.TextView() == expectedText.View()) << "decoded from memory";
}

INSTANTIATE_TEST_SUITE_P(Folders, TextGolden, testing::ValuesIn(GoldenFolders()),
                         [](const testing::TestParamInfo<fs::path>& folder) {
                             return folder.param.filename().string();
                         });

} // namespace
