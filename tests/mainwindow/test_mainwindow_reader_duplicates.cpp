// The "MD5" and "大小" duplicate kinds of a read: the rows of the three
// listing choices, empty and unreadable files, groups across folders, lazy
// hashing (a file whose size nobody shares is never hashed) and hashing on
// the thread pool.

#include "base/Digest.h"
#include "base/FileNameCodec.h"
#include "mainwindow/detail/DuplicateTables.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace reader_detail;
namespace fs = std::filesystem;

class ReaderDuplicates : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("rg_reader_dups_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    DuplicateInput File(const std::string& name, const std::string& bytes) {
        const fs::path p = m_folder / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return {NativeToPath(p.string()), static_cast<std::int64_t>(bytes.size())};
    }
    // The listed names in order, the first file of a group as "+name".
    static std::vector<std::string> Rows(const std::vector<DuplicateDecision>& decisions,
                                         const std::vector<DuplicateInput>& inputs) {
        std::vector<std::string> rows;
        for (const DuplicateDecision& d : decisions) {
            rows.push_back(fs::path(inputs[std::size_t(d.Input)].Path.ToUtf8()).filename().string());
            if (!d.FirstPath.IsEmpty()) {
                rows.push_back("+" + fs::path(d.FirstPath.ToUtf8()).filename().string());
            }
        }
        return rows;
    }

    fs::path m_folder;
};

TEST_F(ReaderDuplicates, FourEqualFilesGiveOneFourOrThreeRows) {
    const std::vector<DuplicateInput> files = {File("a", "same"), File("u1", "uniq"), File("b", "same"),
                                               File("e", ""),     File("c", "same"),  File("u2", "other-size"),
                                               File("d", "same"), File("e2", "")};
    struct Case {
        int kind;
        int listing;
        std::vector<std::string> rows;
    };
    // In the size kind "uniq" has the size of "same" and joins the group.
    const std::vector<Case> cases = {
        {1, 0, {"b"}}, {1, 1, {"b", "+a", "c", "d"}}, {1, 2, {"b", "c", "d"}}, {1, 7, {"b", "c", "d"}},
        {2, 0, {"b"}}, {2, 1, {"b", "+a", "c", "d"}}, {2, 2, {"b", "c", "d"}},
    };
    for (const Case& c : cases) {
        DuplicateTables tables(c.kind);
        const std::vector<DuplicateDecision> d = tables.Offer(files, c.listing);
        std::vector<std::string> expected = c.rows;
        if (c.kind == 2) {
            // "u1" (4 bytes) is one more of the size group, after "a".
            expected = c.listing == 0   ? std::vector<std::string>{"u1"}
                       : c.listing == 1 ? std::vector<std::string>{"u1", "+a", "b", "c", "d"}
                                        : std::vector<std::string>{"u1", "b", "c", "d"};
        }
        EXPECT_EQ(Rows(d, files), expected) << "kind " << c.kind << " listing " << c.listing;
        if (c.kind == 1) {
            for (const DuplicateDecision& x : d) {
                EXPECT_EQ(x.Md5, Md5Hex("same"));
            }
        }
    }
}

TEST_F(ReaderDuplicates, GroupsSpanFoldersAndOnlySharedSizesAreHashed) {
    std::vector<std::u16string> hashed;
    DuplicateTables tables(1);
    tables.SetHasher([&](std::span<const DuplicateInput> files, const PumpFunction& pump) {
        std::vector<CWString> out;
        for (const DuplicateInput& f : files) {
            hashed.push_back(fs::path(f.Path.ToUtf8()).filename().u16string());
        }
        std::vector<CWString> real = HashFilesOnPool(files, pump);
        return real;
    });
    const std::vector<DuplicateInput> first = {File("one/a", "12345"), File("one/solo", "1234567")};
    const std::vector<DuplicateInput> second = {File("two/x", "abc"), File("two/b", "12345"), File("two/c", "54321")};
    EXPECT_TRUE(tables.Offer(first, 1).empty());
    EXPECT_TRUE(hashed.empty()) << "no size is shared yet";
    const std::vector<DuplicateDecision> d = tables.Offer(second, 1);
    EXPECT_EQ(Rows(d, second), (std::vector<std::string>{"b", "+a"}));
    // "a" is hashed once "b" shows up, "c" shares the size; "solo" and "x" never.
    EXPECT_EQ(hashed, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(ReaderDuplicates, OnlyFilesWhoseFirstBlocksMatchAreHashedWhole) {
    std::vector<std::u16string> hashed;
    DuplicateTables tables(1);
    tables.SetHasher([&](std::span<const DuplicateInput> files, const PumpFunction& pump) {
        for (const DuplicateInput& f : files) {
            hashed.push_back(fs::path(f.Path.ToUtf8()).filename().u16string());
        }
        return HashFilesOnPool(files, pump);
    });
    // Three blocks each; "near" differs from "a" in its last 8 bytes, "other"
    // in its first block, "late" shares the first block of "other".
    const std::size_t size = 3 * DuplicateTables::kFirstBlock;
    std::string a(size, 'a');
    for (std::size_t i = 0; i < size; ++i) {
        a[i] = static_cast<char>('a' + (i * 7) % 26);
    }
    std::string near = a;
    near.replace(size - 8, 8, "12345678");
    std::string other = a;
    other[0] = '#';
    std::string late = other;
    late[size / 2] = '#';
    const std::vector<DuplicateInput> first = {File("one/a", a), File("one/other", other), File("one/copy", a),
                                               File("one/near", near)};
    const std::vector<DuplicateInput> second = {File("two/late", late), File("two/copy2", a)};
    const std::vector<DuplicateDecision> d1 = tables.Offer(first, 1);
    EXPECT_EQ(Rows(d1, first), (std::vector<std::string>{"copy", "+a"}));
    EXPECT_EQ(hashed, (std::vector<std::u16string>{u"a", u"copy", u"near"}));
    const std::vector<DuplicateDecision> d2 = tables.Offer(second, 1);
    EXPECT_EQ(Rows(d2, second), (std::vector<std::string>{"copy2"}));
    EXPECT_EQ(hashed, (std::vector<std::u16string>{u"a", u"copy", u"near", u"other", u"late", u"copy2"}));
    // The MD5 column shows the whole file's digest.
    for (const DuplicateDecision& d : {d1[0], d2[0]}) {
        EXPECT_EQ(d.Md5, Md5Hex(a));
    }
}

TEST_F(ReaderDuplicates, WhatIsNotARegularFileIsNeverADuplicate) {
    // A pipe where the walk saw a file: no reader blocks on it, no row.
    for (const std::int64_t size : {std::int64_t(10), 2 * DuplicateTables::kFirstBlock}) {
        const std::string name = "pipe" + std::to_string(size);
        ASSERT_EQ(mkfifo((m_folder / name).c_str(), 0600), 0);
        const std::vector<DuplicateInput> files = {File("f" + std::to_string(size), std::string(size_t(size), 'x')),
                                                   {NativeToPath((m_folder / name).string()), size},
                                                   File("g" + std::to_string(size), std::string(size_t(size), 'x'))};
        DuplicateTables tables(1);
        EXPECT_EQ(Rows(tables.Offer(files, 1), files),
                  (std::vector<std::string>{"g" + std::to_string(size), "+f" + std::to_string(size)}));
    }
}

TEST_F(ReaderDuplicates, AFileThatCannotBeHashedIsNeverADuplicate) {
    // Three equal sizes; the middle one cannot be read to its end.
    const std::vector<DuplicateInput> files = {File("a", "aaaa"), File("broken", "bbbb"), File("c", "cccc"),
                                               File("d", "aaaa")};
    for (const int listing : {0, 1, 2}) {
        DuplicateTables tables(1);
        tables.SetHasher([](std::span<const DuplicateInput> batch, const PumpFunction& pump) {
            std::vector<CWString> out = HashFilesOnPool(batch, pump);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (batch[i].Path.View().ends_with(u"broken")) {
                    out[i] = CWString();
                }
            }
            return out;
        });
        const std::vector<std::string> rows = Rows(tables.Offer(files, listing), files);
        const std::vector<std::string> expected =
            listing == 1 ? std::vector<std::string>{"d", "+a"} : std::vector<std::string>{"d"};
        EXPECT_EQ(rows, expected) << "listing " << listing;
    }
    // A file listed with another size than it has (it changed meanwhile) is
    // not hashed either, on the pool or alone.
    DuplicateInput stale = File("stale", "aaaa");
    stale.Size = 3;
    const std::vector<DuplicateInput> two = {stale, File("fresh", "aaa")};
    EXPECT_EQ(HashFilesOnPool(two, {})[0], u"");
    EXPECT_EQ(HashFilesOnPool(std::span(two).first(1), {})[0], u"");
}

TEST_F(ReaderDuplicates, PoolHashesEqualSequentialHashesAndAStopDropsTheRest) {
    std::vector<DuplicateInput> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(File("f" + std::to_string(i), std::string(1000 + i * 37, char('a' + i % 26))));
    }
    const std::vector<CWString> hexes = HashFilesOnPool(files, [] { return false; });
    ASSERT_EQ(hexes.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(hexes[i], DigestFileHex(DigestAlgorithm::Md5, files[i].Path.View()).hex) << i;
    }
    // Stopping at once: the call returns and whatever was not hashed is empty.
    std::vector<DuplicateInput> many;
    for (int i = 0; i < 400; ++i) {
        many.push_back(files[std::size_t(i % 40)]);
    }
    const std::vector<CWString> stopped = HashFilesOnPool(many, [] { return true; });
    EXPECT_EQ(stopped.size(), many.size());
    DuplicateTables tables(1);
    EXPECT_TRUE(tables.Offer(many, 2, [] { return true; }).empty()) << "a stopped batch lists nothing";
}

} // namespace
