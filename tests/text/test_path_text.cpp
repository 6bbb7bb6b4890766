/*
 * Tests the path-splitting helpers and the keyword matcher. The path rows take one path apart into
 * parent, parent without its root, file name, main name and extension. In these rows '/' is the
 * only separator, and the last dot of the file name marks the extension. URL parents, trailing
 * separators and the parent folder name have their own tests. Keyword rows cover matching any, all
 * or whole, optional suffixes, and which out values get written; a last test checks how
 * VisibleName spells out control characters.
 */
#include "text/KeywordList.h"
#include "text/PathText.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

using rg_test_print::PrintTo;

// parentNoRoot is the result of GetParentPath with its third argument true, which drops the
// leading '/'.
struct PathCase {
    const char* name;
    const char16_t* path;
    const char16_t* parent;
    const char16_t* parentNoRoot;
    const char16_t* fileName;
    const char16_t* mainName;
    const char16_t* extension;
};

// A top-level name has an empty parent rather than "/". A trailing separator leaves the file name
// empty and makes the folder before it the parent. A leading dot counts as the extension dot, so
// .gitignore has an empty main name. A dot in a folder name is never looked at.
const PathCase kPathCases[] = {
    {"FileInFolders", u"/a/b/c.txt", u"/a/b", u"a/b", u"c.txt", u"c", u"txt"},
    {"FileAtRoot", u"/file.txt", u"", u"", u"file.txt", u"file", u"txt"},
    {"BareName", u"name.txt", u"", u"", u"name.txt", u"name", u"txt"},
    {"TrailingSeparator", u"/a/", u"/a", u"a", u"", u"", u""},
    {"RelativeNoRootToDrop", u"a/b/c", u"a/b", u"a/b", u"c", u"c", u""},
    {"DotOnlyAtStart", u"/x/.gitignore", u"/x", u"x", u".gitignore", u"", u"gitignore"},
    {"DotInFolderNameDoesNotCount", u"/v1.2/readme", u"/v1.2", u"v1.2", u"readme", u"readme", u""},
    {"TrailingDot", u"/x/name.", u"/x", u"x", u"name.", u"name", u""},
    {"TwoExtensions", u"a.tar.gz", u"", u"", u"a.tar.gz", u"a.tar", u"gz"},
    {"BackslashIsANameCharacter", u"/d/a\\b.c", u"/d", u"d", u"a\\b.c", u"a\\b", u"c"},
    {"Empty", u"", u"", u"", u"", u"", u""},
};

class PathTextTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathTextTest, TakesThePathApart) {
    const PathCase& c = GetParam();
    const CWString path(c.path);
    EXPECT_EQ(GetParentPath(path), CWString(c.parent));
    EXPECT_EQ(GetParentPath(path, false, true), CWString(c.parentNoRoot));
    EXPECT_EQ(GetFileName(path), CWString(c.fileName));
    EXPECT_EQ(GetMainName(path), CWString(c.mainName));
    EXPECT_EQ(GetExtension(path), CWString(c.extension));
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTextTest, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

TEST(PathText, UrlParentDropsSchemeAndHost) {
    const CWString url(u"https://example.com/dir/page.html");
    // With the first flag true, the parent keeps the scheme and host.
    EXPECT_EQ(GetParentPath(url, true, false), CWString(u"https://example.com/dir"));
    EXPECT_EQ(GetParentPath(url, true, true), CWString(u"example.com/dir"));
    EXPECT_EQ(GetFileName(url, true), CWString(u"page.html"));
    // Nothing between the root mark and the last separator.
    EXPECT_EQ(GetParentPath(CWString(u"http://host"), true, true), CWString(u""));
}

TEST(PathText, ParentFolderName) {
    EXPECT_EQ(GetParentFolderName(CWString(u"/home/user/a.txt")), CWString(u"user"));
    // Only the name of the folder holding the file is returned; a bare name has no folder, so the
    // result is empty.
    EXPECT_EQ(GetParentFolderName(CWString(u"a.txt")), CWString(u""));
}

TEST(PathText, TrailingSeparator) {
    EXPECT_EQ(AddTrailingBackslash(CWString()), CWString(u"/"));
    EXPECT_EQ(AddTrailingBackslash(CWString(u"/a")), CWString(u"/a/"));
    EXPECT_EQ(AddTrailingBackslash(CWString(u"/a/")), CWString(u"/a/"));
    EXPECT_EQ(AddTrailingBackslash(CWString(u"/a\\")), CWString(u"/a\\/"));
    EXPECT_EQ(RemoveTrailingBackslash(CWString(u"/a//")), CWString(u"/a/"));
    EXPECT_EQ(RemoveTrailingBackslash(CWString(u"/")), CWString(u""));
    EXPECT_EQ(RemoveTrailingBackslash(CWString(u"/a")), CWString(u"/a"));
}

// The row names read mode 0 as any, 1 as all and 2 as whole. -99 and "?" are preset so the test
// can tell whether the call wrote the out values.
struct KeywordCase {
    const char* name;
    const char16_t* text;
    const char16_t* keywords;
    int mode;
    const char16_t* suffixes;
    bool matched;
    int position;            // -99: not written
    const char16_t* keyword; // what the out keyword holds afterwards ("?" untouched)
};

// In AllMissingOne the position becomes -1, while the keyword holds a, the one that was found.
// AllFoundReportsLast reports the last keyword, c, with its first position, 2. Whole mode never
// writes the position. Each keyword is tried with each suffix appended, and the combined text,
// photo.jpg, is reported. An empty suffix item lets the bare keyword match.
const KeywordCase kKeywordCases[] = {
    {"OnlySeparatorsAny", u"abc", u"|||", 0, u"", false, -99, u"?"},
    {"OnlySeparatorsAll", u"abc", u"|||", 1, u"", false, -99, u"?"},
    {"OnlySeparatorsWhole", u"abc", u"|||", 2, u"", false, -99, u"?"},
    {"AnyFirstMatchIgnoringCase", u"..xy..", u"abc|XY", 0, u"", true, 2, u"XY"},
    {"AnyNoneFound", u"abc", u"x|y", 0, u"", false, -1, u"?"},
    {"AllMissingOne", u"abc", u"a|z", 1, u"", false, -1, u"a"},
    {"AllFoundReportsLast", u"abcabc", u"A|c", 1, u"", true, 2, u"c"},
    {"WholeIgnoresCase", u"README", u"readme", 2, u"", true, -99, u"readme"},
    {"WholeNotASubstring", u"readme.txt", u"readme", 2, u"", false, -99, u"?"},
    {"SuffixesCombine", u"photo.JPG", u"photo|pic", 0, u".png|.jpg", true, 0, u"photo.jpg"},
    {"EmptySuffixKept", u"pic", u"photo|pic", 0, u".png|", true, 0, u"pic"},
    {"KeywordsNotTrimmed", u"ab", u" a|b ", 0, u"", false, -1, u"?"},
};

class KeywordListTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordListTest, Matches) {
    const KeywordCase& c = GetParam();
    rg_ZhengShuLei position(-99);
    CWString keyword(u"?");
    // The keyword list and the suffix list are both split by the same "|" separator.
    EXPECT_EQ(MatchKeywordList(CWString(c.text), CWString(c.keywords), c.mode, CWString(c.suffixes), CWString(u"|"),
                               &position, &keyword),
              c.matched);
    EXPECT_EQ(position.Value, c.position);
    EXPECT_EQ(keyword, CWString(c.keyword));
}

INSTANTIATE_TEST_SUITE_P(Keywords, KeywordListTest, testing::ValuesIn(kKeywordCases),
                         [](const testing::TestParamInfo<KeywordCase>& row) { return std::string(row.param.name); });

TEST(KeywordList, NullObjectsAreNotWritten) {
    // Passed as the position, the shared null object counts as omitted, so its preset 5 stays even
    // though b matches.
    rg_ZhengShuLei& omitted = NullObjectOf<rg_ZhengShuLei>();
    omitted.Value = 5;
    EXPECT_TRUE(MatchKeywordList(CWString(u"abc"), CWString(u"b"), 0, CWString(), CWString(u"|"), &omitted));
    EXPECT_EQ(omitted.Value, 5);
}

TEST(KeywordList, SeveralSeparatorCharacters) {
    rg_ZhengShuLei position;
    // Each character of the separator text splits on its own, so a;b,z gives a, b and z, and z
    // sits at position 2.
    EXPECT_TRUE(MatchKeywordList(CWString(u"xyz"), CWString(u"a;b,z"), 0, CWString(), CWString(u";,"), &position));
    EXPECT_EQ(position.Value, 2);
    // An empty separator text keeps the keyword text whole.
    EXPECT_FALSE(MatchKeywordList(CWString(u"a|b"), CWString(u"a;b"), 0, CWString(), CWString(), &position));
}

// A name shown in a message: control characters and bidirectional controls
// spelt out, so the line reads as the name holds.
TEST(VisibleName, ControlsAndBidiControlsAreShown) {
    // Each control character becomes its code point as four hex digits in angle brackets, and
    // other characters, CJK included, pass through.
    EXPECT_EQ(VisibleName(CWString(u"a\tb\u007F")), CWString(u"a〈U+0009〉b〈U+007F〉"));
    // U+202E is the right-to-left override; shown raw, it would make the rest of the name display
    // reversed.
    EXPECT_EQ(VisibleName(CWString(u"发票_\u202Efdp.exe")), CWString(u"发票_〈U+202E〉fdp.exe"));
    EXPECT_EQ(VisibleName(CWString(u"plain.txt")), CWString(u"plain.txt"));
}

} // namespace
