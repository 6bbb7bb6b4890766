// The new path of a file: every variable's value, values put in per
// component and never scanned again, and the names that fail a file.
#include "tools/ClassifyPath.h"

#include "base/FileNameCodec.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One file three folders deep serves the variable tests, so each level's value differs and a wrong
// level shows.
const CWString kFile = CWString(u"/一级/二级/三级/主名.扩展名");

// The 路径 forms give the absolute folder one, two and three levels up, the 段 forms the same without
// the leading slash, and the 名 forms a single folder name. A name matches only exactly: a trailing
// space or an unknown name yields empty text and counts as no variable.
TEST(ClassifyPath, VariablesOfAThreeLevelPath) {
    const struct {
        const char16_t* name;
        const char16_t* value;
    } rows[] = {
        {u"父路径", u"/一级/二级/三级"},
        {u"父父路径", u"/一级/二级"},
        {u"父父父路径", u"/一级"},
        {u"父段", u"一级/二级/三级"},
        {u"父父段", u"一级/二级"},
        {u"父父父段", u"一级"},
        {u"父名", u"三级"},
        {u"父父名", u"二级"},
        {u"父父父名", u"一级"},
        {u"文件名", u"主名.扩展名"},
        {u"主名", u"主名"},
        {u"扩展名", u"扩展名"},
        {u"父段子", u"一级/二级/三级"},
        {u"序号", u"7"},
        {u"批次", u"第一批"},
        {u"关键字", u"词"},
        {u"不认识", u""},
        {u"父路径 ", u""},
    };
    // 序号, 批次 and 关键字 come from the context and not from the path.
    ClassifyFileContext context;
    context.Serial = 7;
    context.Batch = CWString(u"第一批");
    context.Keyword = CWString(u"词");
    for (const auto& row : rows) {
        SCOPED_TRACE(CWString(row.name).ToUtf8());
        EXPECT_EQ(ClassifyVariableValue(row.name, kFile, context), CWString(row.value));
        EXPECT_EQ(IsClassifyVariable(row.name), CWString(row.name) != u"不认识" && CWString(row.name) != u"父路径 ");
    }
}

// 父段子 is the parent segment below RootFolder. An empty root gives the same as 父段, a root equal to
// the parent leaves nothing, and a root counts only at a folder boundary, so "/一" removes nothing
// from "/一级".
TEST(ClassifyPath, SubSegmentIsThePartBelowTheChosenFolder) {
    const struct {
        const char16_t* root;
        const char16_t* value;
    } rows[] = {
        {u"", u"一级/二级/三级"}, // the main list: as "父段"
        {u"/一级", u"二级/三级"},  {u"/一级/二级/三级", u""},
        {u"/", u"一级/二级/三级"}, {u"/一", u"一级/二级/三级"}, // a name prefix is not a folder
    };
    for (const auto& row : rows) {
        ClassifyFileContext context;
        context.RootFolder = CWString(row.root);
        EXPECT_EQ(ClassifyVariableValue(u"父段子", kFile, context), CWString(row.value)) << CWString(row.root).ToUtf8();
    }
}

// Month and day come without leading zeros (7, not 07). When the file is missing, the date parts
// fall back to year 100, month 1 and day 1, and the path is still built. The pid in the folder
// name keeps parallel runs apart.
TEST(ClassifyPath, DatesComeFromTheLastWriteTimeInLocalTime) {
    const fs::path folder = fs::temp_directory_path() / ("rg_classify_dates_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "a.txt";
    std::ofstream(file) << "x";
    // 4 July 2023 20:30 UTC is 5 July 04:30 in the pinned zone (UTC+8).
    const timeval times[2] = {{1688502600, 0}, {1688502600, 0}};
    ASSERT_EQ(utimes(file.c_str(), times), 0);
    const CWString path = NativeToPath(file.string());
    ClassifyFileContext context;
    EXPECT_EQ(BuildClassifyPath(CWString(u"/归类/[年]/[月]/[日]"), path, context).Path, CWString(u"/归类/2023/7/5"));
    EXPECT_EQ(BuildClassifyPath(CWString(u"/归类/[年]/[月]/[日]"), path + u"-gone", context).Path,
              CWString(u"/归类/100/1/1"));
    fs::remove_all(folder);
}

// Path is filled even when Error is set. A slash inside a name value becomes "_", as "x/../y"
// gives "x_.._y", while 父段 inserts its levels as separate components. Each built component is then
// checked for being empty, "." or "..", or for holding control characters such as tab or DEL. A
// ".." typed into the template is kept, and components taken whole from the file's own folders
// through 父路径 are not checked.
TEST(ClassifyPath, ValuesArePlacedPerComponentAndNeverScannedAgain) {
    struct Row {
        const char* name;
        const char16_t* pathTemplate;
        const char16_t* file;
        const char16_t* batch;
        const char16_t* keyword;
        const char16_t* expected;
        ClassifyPathError error;
    };
    const Row rows[] = {
        {"default preset", u"[父路径]/[批次]/[文件名]", u"/d/a.txt", u"1", u"", u"/d/1/a.txt", ClassifyPathError::None},
        {"file right under the root", u"[父路径]/[批次]/[文件名]", u"/a.txt", u"1", u"", u"/1/a.txt",
         ClassifyPathError::None},
        {"path variables insert their levels", u"/out/[父段]/[文件名]", u"/a/b/c.txt", u"", u"", u"/out/a/b/c.txt",
         ClassifyPathError::None},
        {"a name value with / stays one name", u"/out/[关键字]/[文件名]", u"/d/a.txt", u"", u"x/../y",
         u"/out/x_.._y/a.txt", ClassifyPathError::None},
        {"a value is not scanned for variables", u"/out/[文件名]", u"/d/[父路径][批次].txt", u"9", u"",
         u"/out/[父路径][批次].txt", ClassifyPathError::None},
        {"a value that is .. fails", u"/out/[批次]/[文件名]", u"/d/a.txt", u"..", u"", u"/out/../a.txt",
         ClassifyPathError::DotName},
        {"a value that is . fails", u"/out/[关键字]x/[文件名]", u"/d/a.txt", u"", u".", u"/out/.x/a.txt",
         ClassifyPathError::DotName},
        {"values that make .. together fail", u"/out/[关键字].[扩展名]/[文件名]", u"/d/a", u"", u".", u"/out/../a",
         ClassifyPathError::DotName},
        {"an empty value as a whole component fails", u"/out/[关键字]/[文件名]", u"/d/a.txt", u"", u"", u"/out//a.txt",
         ClassifyPathError::EmptyName},
        {"an unknown variable as a whole component fails", u"/out/[类别]/[文件名]", u"/d/a.txt", u"", u"",
         u"/out//a.txt", ClassifyPathError::EmptyName},
        {"an empty value beside text is fine", u"/out/x[关键字]/[文件名]", u"/d/a.txt", u"", u"", u"/out/x/a.txt",
         ClassifyPathError::None},
        {"the user's own .. is kept", u"/out/../[文件名]", u"/d/a.txt", u"", u"", u"/out/../a.txt",
         ClassifyPathError::None},
        {"brackets without a name stay", u"/out/[]/[文件名]", u"/d/a.txt", u"", u"", u"/out/[]/a.txt",
         ClassifyPathError::None},
        {"a lone bracket stays", u"/out/[批次/[文件名", u"/d/a.txt", u"", u"", u"/out/[批次/[文件名",
         ClassifyPathError::None},
        {"a backslash is an ordinary character", u"/out/a\\[文件名]", u"/d/b.txt", u"", u"", u"/out/a\\b.txt",
         ClassifyPathError::None},
        {"a tab in a name value fails", u"/out/[关键字]/[文件名]", u"/d/a.txt", u"", u"x\ty", u"/out/x\ty/a.txt",
         ClassifyPathError::InvalidName},
        {"a file name with DEL fails", u"/out/[批次]/[文件名]", u"/d/a\x7F.txt", u"1", u"", u"/out/1/a\x7F.txt",
         ClassifyPathError::InvalidName},
        {"a tab typed into the template fails", u"/out/a\tb/[文件名]", u"/d/a.txt", u"", u"", u"/out/a\tb/a.txt",
         ClassifyPathError::InvalidName},
        {"the file's own levels keep theirs", u"[父路径]/[批次]/a", u"/d\tx/a.txt", u"1", u"", u"/d\tx/1/a",
         ClassifyPathError::None},
        {"a relative template", u"[文件名]", u"/d/a.txt", u"", u"", u"a.txt", ClassifyPathError::NotAbsolute},
        {"a relative path from a relative file", u"[父路径]/[文件名]", u"d/a.txt", u"", u"", u"d/a.txt",
         ClassifyPathError::NotAbsolute},
    };
    // Error is cast to int so a mismatch prints as plain numbers.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClassifyFileContext context;
        context.Batch = CWString(row.batch);
        context.Keyword = CWString(row.keyword);
        const ClassifyPathResult result = BuildClassifyPath(CWString(row.pathTemplate), CWString(row.file), context);
        EXPECT_EQ(result.Path, CWString(row.expected));
        EXPECT_EQ(static_cast<int>(result.Error), static_cast<int>(row.error));
    }
    EXPECT_EQ(ClassifyPathErrorText(ClassifyPathError::InvalidName), CWString(u"名称无效"));
}

// Unknown names appear in order of first use, each once, joined by a space. Known ones such as [年]
// are left out, and a template with only known names gives empty text.
TEST(ClassifyPath, UnknownVariablesAreListedOnce) {
    EXPECT_EQ(UnknownClassifyVariables(CWString(u"[父路径]/[批次]/[文件名]")), CWString());
    EXPECT_EQ(UnknownClassifyVariables(CWString(u"/a/[类别]/[Year]/[类别]/[年]")), CWString(u"[类别] [Year]"));
}

} // namespace
