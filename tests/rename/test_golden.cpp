// Golden folders: tests/rename/golden/<case>/ holds settings.ini (one
// section of the settings file, named by the rule panel's Title), names.txt
// (one name per line) and expected.txt (the new name of each row as a
// preview shows it: the rule's stem, then "." and the extension when there
// is one). Every folder runs through the real panel: its settings are
// loaded, PrepareRule runs once and ApplyRule once per row.
#include "base/CWString.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "tests/rename/golden_rules.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lines without their breaks; the break after the last line ends it.
std::vector<CWString> ReadLines(const fs::path& path) {
    std::vector<CWString> lines;
    const std::string text = ReadBytes(path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(CWString::FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

std::vector<fs::path> GoldenFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(RG_GOLDEN_DIR)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

class GoldenFolder : public testing::TestWithParam<fs::path> {
protected:
    void TearDown() override { SettingsStore.Reset(); }
};

TEST_P(GoldenFolder, GivesTheExpectedNames) {
    const fs::path& folder = GetParam();
    rg_QiaolunMFCZuJianPeiZhiLei& store = SettingsStore;
    store.Reset();
    // Values kept in files of their own are read from the case's ini/ folder
    // (named as beside the program's settings file).
    store.FilePath = CWString::FromUtf8((folder / "软件配置.ini").string());
    store.Parse(CWString::FromUtf8(ReadBytes(folder / "settings.ini")));
    ASSERT_EQ(store.Sections.GetCount(), 1) << "settings.ini holds the section of one rule";
    CWString title;
    store.SectionIndex.ForEach([&](const CWString& name, std::int32_t) { title = name; });
    auto panel = MakeGoldenRulePanel(title.View());
    ASSERT_NE(panel, nullptr) << "no rule has the section " << title.ToUtf8();

    panel->ReadWriteSettings(0, 0);
    const std::vector<CWString> names = ReadLines(folder / "names.txt");
    const std::vector<CWString> expected = ReadLines(folder / "expected.txt");
    ASSERT_EQ(names.size(), expected.size()) << "one expected name per input name";

    rg_WenJianGaiMingChuanCanLei record;
    record.RowCount = static_cast<std::int32_t>(names.size());
    panel->PrepareRule(0);
    for (std::size_t row = 0; row < names.size(); ++row) {
        SetRecordName(record, names[row]);
        record.FolderPath = CWString(u"/golden/");
        record.RowIndex = static_cast<std::int32_t>(row);
        panel->ApplyRule(record);
        CWString newName = record.NameStem;
        if (!record.Extension.IsEmpty()) {
            newName += u".";
            newName += record.Extension;
        }
        EXPECT_EQ(newName, expected[row]) << "row " << row << ": " << names[row].ToUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, GoldenFolder, testing::ValuesIn(GoldenFolders()),
                         [](const testing::TestParamInfo<fs::path>& row) {
                             std::string name = row.param.filename().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace
