// The order folder listings give: names compared code unit by code unit
// after upper-casing, whatever order the file system keeps them in.
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names as bytes on disk, in the order a listing must give them.
const std::vector<std::string>& NamesInListingOrder() {
    static const std::vector<std::string> names = {
        "!bang",
        "1.txt",
        "A",
        "a", // equal but for case: the code units decide
        "a.b",
        "a10.txt", // before a2.txt: "1" < "2"
        "a2.txt",
        "ab",
        "a_b", // "_" after letters
        "B.txt",
        "README",
        "ReadMe",
        "readme",
        "Zeta",
        "zz",
        "_x", // after every letter, upper or lower case
        "~t",
        "\xc3\xa4.txt",                 // ä as Ä (U+00C4), before Å (U+00C5)
        "\xc3\x85.txt",                 // Å
        "\xc3\xbf",                     // ÿ as Ÿ (U+0178)
        "\xc5\xbe",                     // ž as Ž (U+017D)
        "\xce\xb1",                     // α as Α (U+0391), before Β (U+0392)
        "\xce\x92",                     // Β
        "\xe4\xb8\xad\xe6\x96\x87.txt", // 中文: Chinese after ASCII
        "\xf0\x9f\x98\x80.txt",         // 😀: a surrogate pair (U+D83D ...) before U+FF21
        "\xe9x",                        // not UTF-8: U+DCE9 'x'
        "\xff",                         // U+DCFF
        "\xef\xbd\x81",                 // fullwidth ａ as Ａ (U+FF21)
        "\xef\xbc\xa2",                 // fullwidth Ｂ (U+FF22)
    };
    return names;
}

// Neither sorted nor reversed, so neither readdir order of ext4 (hash) nor
// that of tmpfs (reverse creation) can pass for the listing order.
std::vector<std::size_t> ScrambledOrder(std::size_t count) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        order.push_back((i * 7 + 3) % count);
    return order;
}

class ListingOrder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-order-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // Every third name a folder, the others files; made in scrambled order.
    void MakeEntries() const {
        const std::vector<std::string>& names = NamesInListingOrder();
        for (const std::size_t i : ScrambledOrder(names.size())) {
            const std::string path = m_root + "/" + names[i];
            if (i % 3 == 0) {
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << names[i] << ": " << errno;
            } else {
                const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                ASSERT_GE(fd, 0) << names[i] << ": " << errno;
                close(fd);
            }
        }
    }
    std::vector<std::string> Listed(ListKind kind, bool details) const {
        std::vector<FolderEntry> entries;
        ListOptions options;
        options.kind = kind;
        options.details = details;
        EXPECT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*", entries, options).Ok());
        std::vector<std::string> names;
        for (const FolderEntry& entry : entries)
            names.push_back(PathToNative(entry.name.View()));
        return names;
    }

    std::string m_root;
};

TEST_F(ListingOrder, AFolderIsListedInNameOrderAfterUpperCasingWhateverTheOrderOnDisk) {
    MakeEntries();
    const std::vector<std::string>& names = NamesInListingOrder();
    std::vector<std::string> files, folders;
    for (std::size_t i = 0; i < names.size(); ++i)
        (i % 3 == 0 ? folders : files).push_back(names[i]);
    struct Case {
        const char* what;
        ListKind kind;
        bool details;
        const std::vector<std::string>& expected;
    };
    const Case cases[] = {
        {"everything, with details", ListKind::All, true, names},
        {"everything, names only", ListKind::All, false, names},
        {"files only", ListKind::FilesOnly, false, files},
        {"folders only", ListKind::FoldersOnly, true, folders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Listed(c.kind, c.details), c.expected);
    }
}

TEST_F(ListingOrder, AppendedEntriesAreOrderedAmongThemselvesOnly) {
    MakeEntries();
    std::vector<FolderEntry> entries(1);
    entries[0].name = CWString(u"zzz-already-there");
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*", entries).Ok());
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(PathToNative(entry.name.View()));
    std::vector<std::string> expected{"zzz-already-there"};
    expected.insert(expected.end(), NamesInListingOrder().begin(), NamesInListingOrder().end());
    EXPECT_EQ(names, expected);
}

TEST(ListingOrderRule, NamesCompareByTheirUpperCasedCodeUnitsThenByTheirOwn) {
    std::vector<CWString> names;
    for (const std::string& bytes : NamesInListingOrder())
        names.push_back(NativeToPath(bytes));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(CompareListedNames(names[i].View(), names[i].View()), 0) << PathToNative(names[i].View());
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            SCOPED_TRACE(PathToNative(names[i].View()) + " before " + PathToNative(names[j].View()));
            EXPECT_LT(CompareListedNames(names[i].View(), names[j].View()), 0);
            EXPECT_GT(CompareListedNames(names[j].View(), names[i].View()), 0);
        }
    }
}

TEST(ListingOrderRule, EachCodeUnitTakesItsSimpleUppercase) {
    struct Case {
        char16_t unit;
        char16_t upper;
    };
    const Case cases[] = {
        {u'a', u'A'},
        {u'z', u'Z'},
        {u'A', u'A'},
        {u'_', u'_'},
        {u'1', u'1'},
        {u'\u00E4', u'\u00C4'},               // ä
        {u'\u00FF', u'\u0178'},               // ÿ
        {u'\u00DF', u'\u00DF'},               // ß: its uppercase is two letters, so no simple mapping
        {u'\u01C5', u'\u01C4'},               // ǅ (title case) to Ǆ
        {u'\u03B1', u'\u0391'},               // α
        {u'\u0436', u'\u0416'},               // ж
        {u'\uFB00', u'\uFB00'},               // ﬀ: "FF" is not one code unit
        {u'\uFF41', u'\uFF21'},               // fullwidth ａ
        {u'\u4E2D', u'\u4E2D'},               // 中
        {char16_t{0xD83D}, char16_t{0xD83D}}, // a high surrogate
        {char16_t{0xDE00}, char16_t{0xDE00}}, // a low surrogate
        {char16_t{0xDCFF}, char16_t{0xDCFF}}, // the escaped byte 0xFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListingUpcase(c.unit), c.upper) << std::hex << static_cast<int>(c.unit);
}

} // namespace
