// The duplicate comparison without the window: samples, the 特征值, the
// length gate, the listing choices, the sample cache file, a stop, and the
// work spread over the pool's workers. Also run under ThreadSanitizer.
#include "../core/FileTestFolder.h"

#include "base/Event.h"
#include "base/Mutex.h"
#include "base/RandomAccessFile.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "mainwindow/detail/DuplicateComparison.h"
#include "mainwindow/detail/DuplicateSamples.h"
#include "tests/mainwindow/DuplicateTestSupport.h"
#include "text/DeelxRegex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using duplicate_test::Words;

using detail::CollectDuplicateSamples;
using detail::DuplicateOptions;
using detail::DuplicateRow;

// Walks the stored samples with ForEachDuplicateSample over the text and Count, copying each into
// its own string so a test can compare whole lists; the callback returns true for every sample.
std::vector<std::u16string> SplitSamples(const detail::DuplicateSamples& samples) {
    std::vector<std::u16string> out;
    detail::ForEachDuplicateSample(samples.Text.View(), samples.Count, [&](std::u16string_view s) {
        out.emplace_back(s);
        return true;
    });
    return out;
}

// Each case gives the text and the samples expected back, and Count must equal their number. For
// "中文测试 abc 12 x", 中文测试 is a run of four ideographs and abc a run of three word characters, while
// "12" and "x" are too short to count as runs.
TEST(DuplicateSamples, RunsOfIdeographsOrWordCharacters) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> samples;
    };
    const Case cases[] = {
        {"ideographs and words", u"中文测试 abc 12 x", {u"中文测试", u"abc"}},
        {"date runs join digits and 年月日", u"写于2023年5月", {u"写于", u"2023年5月"}},
        {"a lone ideograph starts a word run", u"年ab 中x", {u"年ab"}},
        {"dots and dashes belong to words", u"v1.2-rc ok", {u"v1.2-rc"}},
        {"no run: the trimmed text is the one sample", u"  a, b;c  ", {u"a, b;c"}},
        {"empty text gives one empty sample", u"", {u""}},
    };
    for (const Case& c : cases) {
        // The false argument keeps repeated samples; DedupAndTheLimitOf1000 shows that true keeps
        // one of each.
        const auto samples = CollectDuplicateSamples(CWString(c.text), false);
        EXPECT_EQ(SplitSamples(samples), c.samples) << c.name;
        EXPECT_EQ(samples.Count, static_cast<std::int32_t>(c.samples.size())) << c.name;
    }
}

// Checks the hand-written scanner against the expression it must agree with: two or more
// ideographs from U+4E00 to U+9FA5, or three or more of word characters, '-', 年, 月, 日 and '.'; the
// matches, in order, are the expected samples.
TEST(DuplicateSamples, SameRunsAsTheRegularExpression) {
    const CWString text(u"报告2024年度-final.doc 中 ab 第二章abc__x 数据。日本語 x-y z..z 年 12345");
    rg_QiaolunZhengZeBiaoDaShiDeelxLei regex;
    const std::int32_t found = regex.MatchAll(text, CWString(u"([\\x{4e00}-\\x{9fa5}]{2,}|[\\w\\-年月日\\.]{3,})"));
    std::vector<std::u16string> expected;
    for (std::int32_t k = 0; k < found; ++k)
        expected.emplace_back(static_cast<const rg_DeelxPiPeiJieGuoLei*>(regex.Results.GetAt(k))->MatchText.View());
    // More than four runs are required so that the comparison of lists below covers several kinds
    // of run.
    ASSERT_GT(found, 4);
    EXPECT_EQ(SplitSamples(CollectDuplicateSamples(text, false)), expected);
}

// Fifty copies of "重复" become 1 sample with dedup and 50 without. The second text holds 1500
// three-unit words but only 26 × 26 = 676 distinct ones; without dedup, all 1500 runs qualify and
// Count stops at 1000.
TEST(DuplicateSamples, DedupAndTheLimitOf1000) {
    std::u16string repeated;
    for (int k = 0; k < 50; ++k)
        repeated += u"重复 ";
    EXPECT_EQ(CollectDuplicateSamples(CWString(repeated), true).Count, 1);
    EXPECT_EQ(CollectDuplicateSamples(CWString(repeated), false).Count, 50);

    std::u16string many;
    for (int k = 0; k < 1500; ++k)
        many +=
            u"w" + std::u16string(1, char16_t(u'a' + k % 26)) + std::u16string(1, char16_t(u'a' + k / 26 % 26)) + u" ";
    EXPECT_EQ(CollectDuplicateSamples(CWString(many), false).Count, 1000);
}

TEST(DuplicateSamples, OneStoredSampleIsTakenWhole) {
    // The fallback sample may hold ","; read back it stays one sample.
    const auto samples = CollectDuplicateSamples(CWString(u"a,b,c"), false);
    EXPECT_EQ(SplitSamples(samples), std::vector<std::u16string>{u"a,b,c"});
}

// Each case gives the value and the text ComputeFeatureValue leaves behind after stripping. "abc"
// sums to 97 + 98 + 99 = 294, and 中 (U+4E2D) adds its low byte 0x2D and its high byte 0x4E.
// Blanks, U+3000 and tags add nothing.
TEST(DuplicateSamples, FeatureValue) {
    struct Case {
        const char* name;
        std::u16string text;
        std::int64_t value;
        std::u16string left;
    };
    const Case cases[] = {
        {"abc", u"abc", 294, u"abc"},
        {"blanks and U+3000 do not count",
         u" a\tb\r\n\x3000"
         u"c ",
         294, u"abc"},
        {"tags do not count", u"<p class=x>abc</p>", 294, u"abc"},
        {"both bytes of a code unit", u"中", 0x2D + 0x4E, u"中"},
    };
    for (const Case& c : cases) {
        CWString text(c.text);
        // ComputeFeatureValue takes the text by reference and strips it in place, which the next
        // check reads back.
        EXPECT_EQ(detail::ComputeFeatureValue(text), c.value) << c.name;
        EXPECT_EQ(text.View(), c.left) << c.name;
    }
}

// The window's members the comparison uses, and a pool bound to it.
class DuplicateComparisonTest : public FileTestFolder {
protected:
    // Gives the pool an object with an event receiver to bind to; PreparePool in SetUp binds it.
    struct Owner : CBaseObject {
        CEventReceiverHandle receiver{this};
    };

    // The pool is prepared before any Run, and the cache path points into this test's folder, so a
    // file-backed cache never writes elsewhere.
    void SetUp() override {
        FileTestFolder::SetUp();
        detail::DuplicateComparison::PreparePool(pool, owner.receiver);
        options.CacheFilePath = Path("历史缓存.txt");
    }
    // The receiver is detached before the folder teardown of the base fixture runs.
    void TearDown() override {
        owner.receiver.Detach();
        FileTestFolder::TearDown();
    }

    // A candidate's index is the order of the AddFile calls, which is the index that the checks on
    // matched use.
    void AddFile(const std::string& name, const std::string& bytes) {
        MakeFile(name, bytes);
        candidates.Add(Path(name));
    }

    // Wraps DeliverRows so every batch is appended in delivery order and still forwarded to a
    // caller's hook. The state is built from the fixture's members, and tests read matched and
    // offsets after Run; matched is not reset between runs, so tests that run more than once clear
    // it first.
    std::vector<DuplicateRow> Run(detail::DuplicateHooks hooks = {}) {
        std::vector<DuplicateRow> rows;
        auto deliver = hooks.DeliverRows;
        hooks.DeliverRows = [&](std::vector<DuplicateRow>& batch) {
            rows.insert(rows.end(), batch.begin(), batch.end());
            if (deliver)
                deliver(batch);
        };
        detail::DuplicateState state{pool,      matched,    offsets,     lengths,  counts,   cacheText,
                                     cacheFile, resultLock, featureLock, listLock, cacheLock};
        detail::DuplicateComparison comparison(state, candidates, options, std::move(hooks));
        comparison.Run();
        // Kept for the tests on how work was spread: the threads that ran tasks and the tasks
        // posted to the pool.
        threads = comparison.TaskThreadCount();
        posted = comparison.TasksPosted();
        // When Run returns, no task is left queued or running in the pool.
        EXPECT_EQ(pool.QueuedTaskCount() + pool.BusyCount.load(), 0);
        return rows;
    }

    static std::vector<std::u16string> Names(const std::vector<DuplicateRow>& rows) {
        std::vector<std::u16string> names;
        for (const auto& row : rows)
            names.push_back(row.Name.ToU16());
        return names;
    }

    // The fixture's members stand in for the window's shared state; the four locks guard results,
    // feature values, the listing and the cache.
    Owner owner;
    rg_QiaolunXianChengChiLei pool;
    rg_ZhengShuHaXiJi matched;
    rg_ZhengShuDaoChangZhengShuHaXiBiao offsets;
    rg_ZhengShuDaoZhengShuHaXiBiao lengths;
    rg_ZhengShuDaoZhengShuHaXiBiao counts;
    CWString cacheText;
    CRandomAccessFile cacheFile;
    rg_HuChiSuoLei resultLock, featureLock, listLock, cacheLock;
    rg_WenBenShuZuLei candidates;
    DuplicateOptions options;
    std::int32_t threads = 0;
    std::int32_t posted = 0;
};

// a.txt and copy.txt are identical, and other.txt holds different words. With "list all" both
// copies are listed as one group, and every row carries the feature value of the tag-stripped
// text, an empty parent, the byte size as UserValue and icon 0.
TEST_F(DuplicateComparisonTest, TwoCopiesAreOneGroupWithOneFeatureValue) {
    const std::string text = "<p>巧纶文本 " + Words(60, 1) + "</p>";
    AddFile("a.txt", text);
    AddFile("other.txt", Words(60, 2));
    AddFile("copy.txt", text);
    options.ContentKind = 1;
    options.SimilarityThreshold = 90;
    options.Listing = 1;

    const auto rows = Run();
    ASSERT_EQ(Names(rows), (std::vector<std::u16string>{u"a.txt", u"copy.txt"}));
    // The value is computed from the decoded text with its tags stripped, as the comparison does.
    CWString plain = CWString::FromUtf8(text);
    const std::int64_t feature = detail::ComputeFeatureValue(plain);
    for (const auto& row : rows) {
        EXPECT_EQ(row.FeatureText.ToU16(), CWString().AppendInt(feature).ToU16());
        EXPECT_EQ(row.Parent, Path());
        EXPECT_EQ(row.UserValue, static_cast<std::int32_t>(text.size()));
        EXPECT_EQ(row.Icon, 0);
    }
    // matched holds candidate indexes: 0 and 2 joined the group, and 1 did not.
    EXPECT_TRUE(matched.Contains(0));
    EXPECT_TRUE(matched.Contains(2));
    EXPECT_FALSE(matched.Contains(1));
    // The sample index lives only during the comparison.
    EXPECT_EQ(offsets.GetCount(), 0);
}

// If a.txt has length n, padded.txt has 2n + 1, so its difference of n + 1 exceeds the smaller
// length n and the pair is skipped. near.txt has 2n − 1, whose difference of n − 1 passes the
// gate, and at 10% its samples are found.
TEST_F(DuplicateComparisonTest, FilesMoreThanTwiceAsLargeAreNeverCompared) {
    const std::string text = Words(40, 3);
    AddFile("a.txt", text);
    AddFile("padded.txt", text + std::string(text.size() + 1, ' '));
    AddFile("near.txt", text + std::string(text.size() - 1, ' '));
    options.ContentKind = 1;
    options.SimilarityThreshold = 10;
    options.Listing = 1;
    EXPECT_EQ(Names(Run()), (std::vector<std::u16string>{u"a.txt", u"near.txt"}));
}

// After stripping tags and blanks, three of the texts are empty; text.txt stays a single sample
// with nothing to match.
TEST_F(DuplicateComparisonTest, EmptyTextsAreSimilarToNothing) {
    // An empty sample is found in any text, so it must never count.
    AddFile("tags.txt", "<p></p><br>");
    AddFile("text.txt", "abcdefghij");
    AddFile("blank.txt", "           ");
    AddFile("tags2.txt", "<b></b><i>");
    options.ContentKind = 1;
    options.SimilarityThreshold = 10;
    options.Listing = 1;
    EXPECT_TRUE(Run().empty());
}

// Listing 0 gives only the reference, 1 gives all three and 2 leaves one out. An unknown choice
// lists nothing, yet matched still counts all three, so matching runs apart from listing.
TEST_F(DuplicateComparisonTest, ListingChoices) {
    struct Case {
        const char* name;
        std::int32_t listing;
        std::size_t rows;
    };
    const Case cases[] = {{"仅列出一个", 0, 1}, {"列出所有", 1, 3}, {"列出所有留一个", 2, 2}, {"no choice", -1, 0}};
    const std::string text = Words(50, 4);
    AddFile("a.txt", text);
    // b.txt and c.txt add one and two extra words, which stays above 90% of their samples.
    AddFile("b.txt", text + " w4x1");
    AddFile("c.txt", text + " w4x2 w4x3");
    options.ContentKind = 1;
    options.SimilarityThreshold = 90;
    for (const Case& c : cases) {
        // Cleared because Run keeps earlier matches, and a matched candidate is not compared
        // again.
        matched.Clear();
        options.Listing = c.listing;
        const auto rows = Run();
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].Name.ToU16(), u"a.txt") << c.name << ": the reference comes first";
        }
        for (const auto& row : rows)
            EXPECT_EQ(row.FeatureText, rows[0].FeatureText) << c.name;
        EXPECT_EQ(matched.GetCount(), 3) << c.name;
    }
}

// With CacheMode 0 the cache file is rewritten: the old content goes, and each compared
// candidate's samples are stored in UTF-16LE, joined by commas, with the reference's own samples
// not among them.
TEST_F(DuplicateComparisonTest, CacheFileHoldsTheSamplesOfEveryComparedCandidate) {
    AddFile("ref.txt", "中文标题 alpha beta gamma");
    AddFile("one.txt", "中文标题 alpha, beta gamma");
    AddFile("two.txt", "没有 zeta,eta;  ");
    AddFile("three.txt", " x,y                ");
    options.ContentKind = 1;
    options.SimilarityThreshold = 90;
    options.Listing = 1;
    options.CacheMode = 0;
    MakeFile("历史缓存.txt", "old content");

    Run();
    // Reference 0 samples 1, 2 and 3 (in the order the tasks ran); 1 is then
    // matched, so reference 2 compares only 3, already sampled.
    auto utf16 = [](const std::u16string& text) {
        // Builds the little-endian bytes expected in the file, low byte first.
        std::string bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return bytes;
    };
    const std::string one = utf16(u"中文标题,alpha,beta,gamma");
    const std::string two = utf16(u"没有,zeta,eta");
    const std::string three = utf16(u"x,y");
    const std::string content = Read("历史缓存.txt");
    // An equal size shows that nothing else is in the file: no old content and no separators
    // between candidates.
    ASSERT_EQ(content.size(), one.size() + two.size() + three.size());
    for (const std::string* piece : {&one, &two, &three})
        EXPECT_NE(content.find(*piece), std::string::npos);
    // The file is closed again once the comparison ends.
    EXPECT_FALSE(cacheFile.IsOpen());
}

// f1, f3 and f5 are identical and the rest differ. With the cache in memory (CacheMode 1), the
// first reference, f1, heads the group and the order of the other two is free.
TEST_F(DuplicateComparisonTest, MemoryCacheGivesTheSameGroups) {
    const std::string text = Words(30, 5);
    for (int k = 0; k < 6; ++k)
        AddFile("f" + std::to_string(k) + ".txt", k % 2 ? text : Words(30, 6 + k));
    options.ContentKind = 1;
    options.SimilarityThreshold = 100;
    options.Listing = 1;
    options.CacheMode = 1;
    const auto names = Names(Run());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], u"f1.txt");
    EXPECT_EQ(std::set<std::u16string>(names.begin() + 1, names.end()),
              (std::set<std::u16string>{u"f3.txt", u"f5.txt"}));
}

// With ContentKind 0 the names are compared without their folders and extensions. 报告abd has 4 of
// its 5 units in 报告abc, and 4 × 100 = 400 is not below 80 × 5 = 400, so it passes.
TEST_F(DuplicateComparisonTest, NamesShareCharactersAndPassTheLengthGate) {
    for (const char* name :
         {"/x/报告abc.txt", "/x/报告abd.doc", "/x/ab.txt", "/x/report_final.txt", "/x/final_report.md"})
        candidates.Add(CWString::FromUtf8(name));
    options.ContentKind = 0;
    options.SimilarityThreshold = 80;
    options.Listing = 1;
    const auto rows = Run();
    ASSERT_EQ(Names(rows),
              (std::vector<std::u16string>{u"报告abc.txt", u"报告abd.doc", u"report_final.txt", u"final_report.md"}));
    CWString name(u"报告abc");
    // The copy's row carries the reference's feature value, so every row of a group shares it.
    EXPECT_EQ(rows[1].FeatureText.ToU16(), CWString().AppendInt(detail::ComputeFeatureValue(name)).ToU16());
    // "ab" shares all its characters but is less than half as long.
    EXPECT_FALSE(matched.Contains(2));
}

// With the task handler unbound, the driver must compare every block itself; abc and bca share all
// their units at 100%.
TEST_F(DuplicateComparisonTest, WithoutATaskHandlerTheDriverRunsTheBlocks) {
    // A posted task nobody takes would keep the driver waiting for ever.
    pool.RunTask2.Unbind();
    for (const char* name : {"/x/abc.txt", "/x/bca.txt", "/x/xyz.txt"})
        candidates.Add(CWString::FromUtf8(name));
    options.SimilarityThreshold = 100;
    options.Listing = 1;
    EXPECT_EQ(Names(Run()), (std::vector<std::u16string>{u"abc.txt", u"bca.txt"}));
}

// With one file a task and five workers, forty 200-word texts give enough tasks that more than one
// thread takes part.
TEST_F(DuplicateComparisonTest, TasksRunOnSeveralWorkers) {
    const std::string text = Words(200, 7);
    for (int k = 0; k < 40; ++k)
        AddFile("t" + std::to_string(k) + ".txt", k == 39 ? text : Words(200, 100 + k));
    options.ContentKind = 1;
    options.SimilarityThreshold = 90;
    options.BlockSize = 1;
    options.Workers = 5;
    Run();
    EXPECT_GT(threads, 1);
}

// Groups of near-identical names, as users have them: a few templates, each
// copy with one to three characters changed, inserted or dropped.
std::vector<std::u16string> NearNames(int groups) {
    const std::u16string templates[] = {u"会议纪要项目_20230812", u"IMG_20190301_101500", u"年度报告final_v2",
                                        u"DSC_0042_edit",          u"季度总结Q3_2024",      u"合同扫描件_甲方_第3页"};
    const std::u16string fill = u"0123456789abcxyz_项目报告";
    std::uint32_t state = 2024;
    const auto next = [&](std::uint32_t n) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % n;
    };
    std::vector<std::u16string> names;
    for (int g = 0; g < groups; ++g) {
        std::u16string base = templates[g % std::size(templates)];
        // One unit of the template is changed first, so groups that share a template still start
        // apart.
        base[next(static_cast<std::uint32_t>(base.size()))] = fill[next(static_cast<std::uint32_t>(fill.size()))];
        for (std::uint32_t copies = 1 + next(7), k = 0; k < copies; ++k) {
            std::u16string name = base;
            for (std::uint32_t edits = 1 + next(3), e = 0; e < edits; ++e) {
                const std::uint32_t at = next(static_cast<std::uint32_t>(name.size()));
                const char16_t c = fill[next(static_cast<std::uint32_t>(fill.size()))];
                switch (next(3)) {
                case 0:
                    name[at] = c;
                    break;
                case 1:
                    name.insert(name.begin() + at, c);
                    break;
                default:
                    name.erase(name.begin() + at);
                    break;
                }
            }
            names.push_back(name);
        }
    }
    return names;
}

// The names are spread over four folders, and each split of the work must give the same matched
// set as the first split. Listing 0 must give the same rows in the same order, listing 1 the same
// rows in any order, and listing 2 only the same number.
TEST_F(DuplicateComparisonTest, RowsDoNotDependOnHowTheWorkIsSplit) {
    int index = 0;
    for (const std::u16string& name : NearNames(60))
        candidates.Add(CWString(u"/d") + CWString().AppendInt(index++ % 4) + u"/" + std::u16string_view(name) + u".jpg");
    options.ContentKind = 0;
    struct Split {
        const char* name;
        std::int32_t blockSize;
        std::int32_t workers;
    };
    const Split splits[] = {{"one block on the driver", 0, 5}, {"one name a task", 1, 5}, {"three names a task", 3, 5},
                            {"seven names, one worker", 7, 1}, {"blocks of 50", 50, 5}};
    // Rows as (特征值, name): the group a row belongs to and the row.
    using Listed = std::vector<std::pair<std::u16string, std::u16string>>;
    const auto listed = [](const std::vector<DuplicateRow>& rows) {
        Listed out;
        for (const auto& row : rows)
            out.emplace_back(row.FeatureText.ToU16(), row.Name.ToU16());
        return out;
    };
    const auto sorted = [](Listed rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto matchedSet = [this] {
        std::set<std::int32_t> out;
        for (std::int32_t k = 0; k < candidates.GetCount(); ++k)
            if (matched.Contains(k))
                out.insert(k);
        return out;
    };
    for (const std::int32_t threshold : {90, 75}) {
        for (const std::int32_t listing : {0, 1, 2}) {
            options.SimilarityThreshold = threshold;
            options.Listing = listing;
            Listed first;
            std::set<std::int32_t> firstMatched;
            for (const Split& split : splits) {
                SCOPED_TRACE(testing::Message() << split.name << ", " << threshold << "%, listing " << listing);
                matched.Clear();
                options.BlockSize = split.blockSize;
                options.Workers = split.workers;
                const Listed rows = listed(Run());
                // Only the first split records the results that the others are compared against.
                if (&split == splits) {
                    // The fixture's names make groups: the check below compares something.
                    ASSERT_GT(matched.GetCount(), 20);
                    first = rows;
                    firstMatched = matchedSet();
                    continue;
                }
                EXPECT_EQ(matchedSet(), firstMatched);
                if (listing == 0) {
                    EXPECT_EQ(rows, first); // one row per group, in reference order
                } else if (listing == 1) {
                    EXPECT_EQ(sorted(rows), sorted(first));
                } else {
                    EXPECT_EQ(rows.size(), first.size()); // which copy is left out follows the finishing order
                }
            }
        }
    }
}

// The rule for names as it reads, pair by pair: every reference not yet
// matched in order, every other candidate not yet matched in order, the
// length gate, and the share of the candidate's units found among the
// reference's. The rows of "列出所有" on one thread.
std::vector<std::u16string> NameRowsByTheRule(const std::vector<std::u16string>& names, std::int32_t threshold) {
    std::vector<std::u16string> rows;
    std::vector<bool> matched(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (matched[i])
            continue;
        const std::set<char16_t> units(names[i].begin(), names[i].end());
        const auto referenceLength = static_cast<std::int64_t>(names[i].size());
        bool listed = false;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j == i || matched[j])
                continue;
            const auto length = static_cast<std::int64_t>(names[j].size());
            // An empty candidate is skipped, because zero hits would meet any threshold.
            if (std::abs(length - referenceLength) > std::min(length, referenceLength) || length == 0)
                continue;
            const auto hits =
                std::count_if(names[j].begin(), names[j].end(), [&](char16_t c) { return units.count(c); });
            // Each unit of the candidate counts when it occurs anywhere in the reference, so
            // repeated units count each time.
            if (hits * 100 < std::int64_t(threshold) * length)
                continue;
            matched[i] = matched[j] = true;
            if (!listed)
                rows.push_back(names[i] + u".txt");
            listed = true;
            rows.push_back(names[j] + u".txt");
        }
    }
    return rows;
}

// Draws 400 names of 1 to 14 units from a ten-unit alphabet. At threshold 0 every pair that passes
// the gate matches; at 101 none can, since hits never exceed the length.
TEST_F(DuplicateComparisonTest, NamesGiveTheRowsOfTheRuleAtEveryThreshold) {
    // Short names over a few units, Latin and ideographs, so that many pairs
    // sit right at a threshold: one miss more or less decides them.
    const std::u16string alphabet = u"ab 8_一会议0z";
    std::uint32_t state = 99;
    const auto next = [&](std::uint32_t n) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % n;
    };
    std::vector<std::u16string> names;
    for (int k = 0; k < 400; ++k) {
        std::u16string name;
        for (std::uint32_t c = 0, n = 1 + next(14); c < n; ++c)
            name += alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
        names.push_back(name);
        candidates.Add(CWString(u"/d/") + std::u16string_view(name) + u".txt");
    }
    options.ContentKind = 0;
    options.Listing = 1;
    for (const std::int32_t threshold : {0, 1, 34, 50, 67, 75, 80, 90, 99, 100, 101}) {
        SCOPED_TRACE(threshold);
        const std::vector<std::u16string> expected = NameRowsByTheRule(names, threshold);
        options.SimilarityThreshold = threshold;
        for (const std::int32_t blockSize : {0, 1, 37}) {
            SCOPED_TRACE(blockSize);
            matched.Clear();
            options.BlockSize = blockSize;
            std::vector<std::u16string> rows = Names(Run());
            if (blockSize == 0) {
                // With block size 0 the rows come in the rule's order; with tasks they are
                // compared sorted.
                EXPECT_EQ(rows, expected); // one block on the driver: in the rule's order
            } else {
                std::vector<std::u16string> sorted = expected;
                std::sort(sorted.begin(), sorted.end());
                std::sort(rows.begin(), rows.end());
                EXPECT_EQ(rows, sorted);
            }
        }
    }
}

// About a few hundred near names, five workers and the default block size: the run still posts no
// task and uses one thread.
TEST_F(DuplicateComparisonTest, ComparesNamesWithoutWakingWorkersWhenOneTaskHoldsThemAll) {
    // Name pairs cost nanoseconds: handing a reference's few thousand pairs to
    // a worker and waiting for it costs more than comparing them here.
    for (const std::u16string& name : NearNames(300))
        candidates.Add(CWString(u"/d/") + std::u16string_view(name) + u".txt");
    options.ContentKind = 0;
    options.SimilarityThreshold = 90;
    options.Listing = 1;
    options.Workers = 5;
    EXPECT_FALSE(Run().empty());
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(threads, 1);
}

TEST_F(DuplicateComparisonTest, StopEndsWithTheRowsFoundSoFar) {
    // A group at the front, then many names that take long to compare. The
    // stop comes once the group's three rows are delivered: they are found by
    // then, whatever order the workers finished in.
    std::vector<std::u16string> names(3, u"group");
    for (int k = 0; k < 4000; ++k)
        names.push_back(u"n" + CWString().AppendInt(k * 7919).ToU16() + u"q");
    for (const std::u16string& name : names)
        candidates.Add(CWString(u"/d/") + std::u16string_view(name) + u".txt");
    options.ContentKind = 0;
    options.SimilarityThreshold = 100;
    options.Listing = 1;
    options.BlockSize = 1;
    std::int32_t references = 0;
    std::int32_t current = -1; // the reference being compared
    std::size_t delivered = 0;
    std::int32_t rounds = 0;
    bool stopped = false;
    std::int32_t stopRound = 0; // its rows were found before the stop
    std::int32_t referencesAtStop = 0;
    std::int32_t currentAtStop = -1;
    std::vector<DuplicateRow> afterStop;
    detail::DuplicateHooks hooks;
    // Counts the references taken and records the index of the current one.
    hooks.Progress = [&](std::int32_t, std::int32_t i, const CWString&, rg_DuoXianChengBiJiaoCanShu&) {
        ++references;
        current = i;
    };
    hooks.DeliverRows = [&](std::vector<DuplicateRow>& rows) {
        delivered += rows.size();
        if (stopped && rounds > stopRound)
            afterStop.insert(afterStop.end(), rows.begin(), rows.end());
    };
    // Each call counts a round. The stop is set once three rows have been delivered, and the
    // reference and round at that moment are noted.
    hooks.StopRequested = [&] { // then the round's rows are delivered
        ++rounds;
        if (!stopped && delivered >= 3) {
            stopped = true;
            stopRound = rounds;
            referencesAtStop = references;
            currentAtStop = current;
        }
        return stopped;
    };
    const auto rows = Run(std::move(hooks));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(references, referencesAtStop) << "no reference is taken after the stop";
    // Fewer references than the 4003 candidates shows that the stop ended the loop early.
    EXPECT_LT(references, 4003);
    std::vector<std::u16string> found = Names(rows);
    ASSERT_GE(found.size(), 3u);
    // The group's rows come first, so only the first three are checked.
    found.resize(3);
    EXPECT_EQ(found, std::vector<std::u16string>(3, u"group.txt"));
    // Rows delivered after the stop come only from the tasks of the reference
    // being compared then: none of a later reference.
    CWString reference(names[static_cast<std::size_t>(currentAtStop)]);
    const CWString feature = CWString().AppendInt(detail::ComputeFeatureValue(reference));
    for (const DuplicateRow& row : afterStop)
        EXPECT_EQ(row.FeatureText.ToU16(), feature.ToU16()) << row.Name.ToUtf8();
}

} // namespace
