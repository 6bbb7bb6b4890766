// The "MD5" and "大小" duplicate kinds of a read: the rows of the three
// listing choices, empty and unreadable files, groups across folders, lazy
// hashing (a file whose size nobody shares is never read, one whose
// fingerprint nobody shares never digested, a copy of a digested file never
// digested again), hashing on the thread pool; and the fingerprint and byte
// comparison of files underneath.

#include "base/Digest.h"
#include "base/FileNameCodec.h"
#include "mainwindow/detail/DuplicateFiles.h"
#include "mainwindow/detail/DuplicateTables.h"
#include "tests/support/Fifo.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
            if (!d.First.Path.IsEmpty()) {
                rows.push_back("+" + fs::path(d.First.Path.ToUtf8()).filename().string());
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

// The first file of a group comes with what its folder's listing gave when
// it was submitted, in an earlier batch: its row shows that entry and is
// acted on as that entry, whatever its path holds by then.
TEST_F(ReaderDuplicates, TheFirstFileOfAGroupComesAsItWasSubmitted) {
    for (const int kind : {1, 2}) {
        DuplicateTables tables(kind);
        DuplicateInput a = File("a", "12345");
        a.Identity = {7, 42};
        a.Time = 45000.25;
        a.IsFolder = kind == 2;
        const std::vector<DuplicateInput> first = {a};
        const std::vector<DuplicateInput> second = {File("b", "12345")};
        EXPECT_TRUE(tables.Offer(first, 1).empty());
        const std::vector<DuplicateDecision> d = tables.Offer(second, 1);
        ASSERT_EQ(Rows(d, second), (std::vector<std::string>{"b", "+a"})) << "kind " << kind;
        EXPECT_EQ(d[0].First.Path, a.Path);
        EXPECT_EQ(d[0].First.Size, 5);
        EXPECT_EQ(d[0].First.Identity, (FileIdentity{7, 42}));
        EXPECT_EQ(d[0].First.Time, 45000.25);
        EXPECT_EQ(d[0].First.IsFolder, kind == 2);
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
    // "a" is digested once "b" shows up; "b" has the same bytes and takes its
    // digest; "c" shares the size, not the bytes; "solo" and "x" no size.
    EXPECT_EQ(hashed, (std::vector<std::u16string>{u"a"}));
}

// The rows of the per-file rule itself: every file of a size met before
// digested whole, in walk order, counted by its digest.
std::vector<std::string> RowsByEveryDigest(const std::vector<std::vector<DuplicateInput>>& folders, int listing) {
    std::map<std::u16string, int> counts;
    std::map<std::u16string, std::string> firstOf;
    std::vector<std::string> rows;
    for (const auto& folder : folders) {
        for (const DuplicateInput& f : folder) {
            const std::string name = fs::path(f.Path.ToUtf8()).filename().string();
            const DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, f.Path.View(), f.Size);
            if (f.Size <= 0 || !r.Ok()) {
                continue;
            }
            int& count = counts[r.hex.ToU16()];
            if (count == 0 && listing == 1) {
                firstOf[r.hex.ToU16()] = name;
            }
            if (count > 0 && (listing != 0 || count == 1)) {
                rows.push_back(name);
                if (listing == 1 && count == 1) {
                    rows.push_back("+" + firstOf[r.hex.ToU16()]);
                }
            }
            ++count;
        }
    }
    return rows;
}

TEST_F(ReaderDuplicates, CopiesNearCopiesAndSingletonsListAsEveryDigestWouldInEveryChoice) {
    // Sizes of one, several and many blocks. "near" files differ from their
    // original only in their last 8 bytes (same size, same first block);
    // near copies of one original made alike are copies of each other.
    const auto bytes = [](std::size_t size, int seed) {
        std::string b(size, '\0');
        std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
        for (char& c : b) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        return b;
    };
    const auto nearOf = [](std::string b, char mark) {
        for (std::size_t i = b.size() - 8; i < b.size(); ++i) {
            b[i] = static_cast<char>(b[i] ^ mark);
        }
        return b;
    };
    const std::string small = bytes(100, 1), mid = bytes(3 * 4096 + 5, 2), big = bytes(300 * 1024, 3);
    const std::string other = bytes(3 * 4096 + 5, 4); // the size of "mid", other bytes
    const std::vector<std::vector<DuplicateInput>> folders = {
        {File("one/mid", mid), File("one/midnear", nearOf(mid, 0x5A)), File("one/small", small),
         File("one/single", bytes(777, 5)), File("one/big", big), File("one/empty", "")},
        {File("two/bignear", nearOf(big, 0x11)), File("two/other", other), File("two/midcopy", mid),
         File("two/smallnear", nearOf(small, 0x5A)), File("two/empty2", "")},
        {File("three/midnear2", nearOf(mid, 0x5A)), File("three/bigcopy", big), File("three/smallcopy", small),
         File("three/midcopy2", mid), File("three/bignear2", nearOf(big, 0x22)), File("three/othercopy", other)},
    };
    // Once with the fingerprints, once with every fingerprint alike: the
    // comparisons alone must then keep the near copies apart.
    for (const bool fingerprintsAlike : {false, true}) {
        for (const int listing : {0, 1, 2, 7}) {
            const std::vector<std::string> expected = RowsByEveryDigest(folders, listing);
            for (const bool onPool : {false, true}) {
                std::vector<std::string> digested;
                DuplicateTables tables(1);
                if (!onPool) {
                    tables.SetHasher([&](std::span<const DuplicateInput> files, const PumpFunction& pump) {
                        for (const DuplicateInput& f : files) {
                            digested.push_back(fs::path(f.Path.ToUtf8()).filename().string());
                        }
                        return HashFilesOnPool(files, pump);
                    });
                }
                if (fingerprintsAlike) {
                    tables.SetFingerprinter([](std::u16string_view path, std::int64_t size, std::uint64_t& hash) {
                        std::uint64_t unused = 0;
                        hash = 42;
                        return DefaultFingerprint(path, size, unused);
                    });
                }
                std::vector<std::string> rows;
                for (const auto& folder : folders) {
                    for (const DuplicateDecision& d : tables.Offer(folder, listing)) {
                        const DuplicateInput& in = folder[std::size_t(d.Input)];
                        EXPECT_EQ(d.Md5, DigestFileHex(DigestAlgorithm::Md5, in.Path.View()).hex);
                        rows.push_back(fs::path(in.Path.ToUtf8()).filename().string());
                        if (!d.First.Path.IsEmpty()) {
                            rows.push_back("+" + fs::path(d.First.Path.ToUtf8()).filename().string());
                        }
                    }
                }
                const std::string where = std::string(fingerprintsAlike ? "alike" : "own") + " fingerprints, " +
                                          (onPool ? "pool" : "caller") + ", listing " + std::to_string(listing);
                EXPECT_EQ(rows, expected) << where;
                if (onPool) {
                    continue;
                }
                // One digest per content that has a copy; a copy of a digested
                // file is compared, not digested. With alike fingerprints the
                // files that differ from the first of their size are digested too.
                const std::vector<std::string> once = {"mid", "midnear", "big", "small", "other"};
                const std::vector<std::string> alike = {"mid",   "midnear",   "big",      "bignear",  "other",
                                                        "small", "smallnear", "midnear2", "bignear2", "othercopy"};
                EXPECT_EQ(digested, fingerprintsAlike ? alike : once) << where;
            }
        }
    }
}

TEST_F(ReaderDuplicates, FingerprintAndByteComparisonOfFiles) {
    const std::string base(600 * 1024, 'q'); // more than one comparison piece
    std::string lastByte = base, firstByte = base;
    lastByte.back() = 'r';
    firstByte.front() = 'r';
    const DuplicateInput a = File("a", base), copy = File("copy", base), last = File("last", lastByte),
                         first = File("first", firstByte), shorter = File("short", base.substr(1));
    ASSERT_TRUE(test_support::MakeFifo((m_folder / "pipe").string()));
    const CWString pipe = NativeToPath((m_folder / "pipe").string());
    const CWString missing = NativeToPath((m_folder / "missing").string());
    const std::int64_t size = a.Size;
    struct Case {
        CWString x, y;
        std::int64_t size;
        SameBytes expected;
    };
    const std::vector<Case> cases = {
        {a.Path, copy.Path, size, SameBytes::Equal},
        {a.Path, last.Path, size, SameBytes::Different},
        {first.Path, a.Path, size, SameBytes::Different},
        {a.Path, shorter.Path, size, SameBytes::Different},     // the other is not of the size
        {shorter.Path, a.Path, size, SameBytes::Unreadable},    // the file itself is not
        {a.Path, copy.Path, size - 1, SameBytes::Unreadable},   // both grew since they were listed
        {a.Path, pipe, size, SameBytes::Different},
        {pipe, a.Path, size, SameBytes::Unreadable},
        {missing, a.Path, size, SameBytes::Unreadable},
        {a.Path, a.Path, 0, SameBytes::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFileBytes(c.x.View(), c.y.View(), c.size), c.expected) << c.x.ToUtf8() << " " << c.y.ToUtf8();
    }

    // Fingerprints: equal bytes alike; up to the limit every byte counts,
    // beyond it the first and the last block.
    const auto print = [](const DuplicateInput& f) {
        std::uint64_t h = 0;
        EXPECT_TRUE(FileFingerprint(f.Path.View(), f.Size, h)) << f.Path.ToUtf8();
        return h;
    };
    EXPECT_EQ(print(a), print(copy));
    EXPECT_NE(print(a), print(last));
    EXPECT_NE(print(a), print(first));
    std::string middle = base;
    middle[base.size() / 2] = 'r';
    EXPECT_EQ(print(a), print(File("middle", middle)));
    for (const std::size_t n : {std::size_t(100), std::size_t(kWholeFingerprintLimit)}) {
        std::string small(n, 's'), smallMiddle = small;
        smallMiddle[n / 2] = 't';
        EXPECT_NE(print(File("small" + std::to_string(n), small)), print(File("sm" + std::to_string(n), smallMiddle)));
    }
    std::uint64_t h = 0;
    EXPECT_FALSE(FileFingerprint(pipe.View(), 10, h));
    EXPECT_FALSE(FileFingerprint(a.Path.View(), size + 1, h)) << "not of the listed size";
    EXPECT_FALSE(FileFingerprint(missing.View(), 10, h));
}

TEST_F(ReaderDuplicates, LaneDigesterGivesEveryFileTheLibraryDigestOrNone) {
    // More files than lanes, of sizes from one byte past the lane limit (the
    // library digests those), among them what cannot be digested.
    ASSERT_TRUE(test_support::MakeFifo((m_folder / "pipe").string()));
    struct Case {
        DuplicateInput file;
        bool digested;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 20; ++i) {
        const std::size_t size = i == 7 ? std::size_t(LaneDigester::kLaneLimit) + 1 : std::size_t(1 + i * 4099);
        cases.push_back({File("f" + std::to_string(i), std::string(size, char('a' + i))), true});
        if (i % 6 == 0) {
            cases.push_back({{NativeToPath((m_folder / "pipe").string()), 10}, false});
            DuplicateInput grown = File("grown" + std::to_string(i), "12345");
            grown.Size = 4;
            cases.push_back({grown, false});
            cases.push_back({{NativeToPath((m_folder / "missing").string()), 10}, false});
        }
    }
    cases.push_back({File("empty", ""), true});
    std::vector<CWString> hexes(cases.size(), CWString(u"unset"));
    {
        LaneDigester digester;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            digester.Add(cases[i].file.Path.View(), cases[i].file.Size, &hexes[i]);
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CWString expected =
            cases[i].digested ? DigestFileHex(DigestAlgorithm::Md5, cases[i].file.Path.View()).hex : CWString();
        EXPECT_EQ(hexes[i], expected) << cases[i].file.Path.ToUtf8();
    }
}

TEST_F(ReaderDuplicates, QuickHashTellsApartEveryLengthAndEveryBit) {
    // Lengths through the 32-byte lanes, the 8- and 4-byte steps and the
    // last bytes; one bit flipped anywhere changes the hash.
    std::string data(130, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 37 + 11);
    }
    std::set<std::uint64_t> seen;
    for (std::size_t n = 0; n <= data.size(); ++n) {
        const std::uint64_t h = QuickHash64(data.data(), n);
        EXPECT_TRUE(seen.insert(h).second) << "length " << n;
        EXPECT_EQ(h, QuickHash64(std::string(data, 0, n).data(), n)) << "the same bytes elsewhere";
        EXPECT_NE(h, QuickHash64(data.data(), n, 1)) << "the seed counts, length " << n;
        for (std::size_t i = 0; i < n; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string flipped(data, 0, n);
                flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
                EXPECT_TRUE(seen.insert(QuickHash64(flipped.data(), n)).second) << n << " " << i << " " << bit;
            }
        }
    }
}

TEST_F(ReaderDuplicates, WhatIsNotARegularFileIsNeverADuplicate) {
    // A pipe where the walk saw a file: no reader blocks on it, no row.
    for (const std::int64_t size : {std::int64_t(10), kWholeFingerprintLimit + 10}) {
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
    // Equal sizes; "broken" cannot be digested. The copies compared with it
    // are digested themselves and make their own group.
    const std::vector<DuplicateInput> files = {File("broken", "aaaa"), File("a", "aaaa"), File("c", "cccc"),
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
