/*
 * Tests encoding detection and the reading and writing of text files. DetectEncoding chooses, in
 * order: a byte order mark, a UTF-16 pattern of zero bytes, a meta charset on web pages, UTF-8 as
 * judged by LooksLikeUtf8, the caller's default name, then the system code page, with GBK last.
 * ReadTextFile reads a file and decodes it through that choice, reporting the name, the mark, a
 * status and a count of undecodable places; DecodeTextFileBytes does the same for a block or a
 * path. WriteTextFile and EncodeTextFileBytes go the other way. Files past 1 MiB are read in
 * stretches and must give the same name and text as their bytes decoded whole in memory.
 */
#include "core/TextFiles.h"

#include "base/CodePage.h"
#include "base/FileContent.h"
#include "tests/core/FileTestFolder.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace {

// Copies the bytes into a block; the length is narrowed to int.
CMemBlock Bytes(std::string_view bytes) {
    return CMemBlock(bytes.data(), static_cast<int>(bytes.size()));
}

// Set into the mark length before detection. A row that expects it back shows that detection found
// no mark and left the length alone.
constexpr int kUntouched = -99;

TEST(DetectEncoding, FollowsTheDetectionOrder) {
    const std::string utf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87"; // 中文
    const std::string gbkChinese = "\xD6\xD0\xCE\xC4";          // 中文
    // A mark gives its own length. Zero bytes give UTF-16: zero second bytes mean little-endian,
    // zero first bytes big-endian, and a single zero byte is not enough. A meta claim counts only
    // on a web page, and a GBK claim over bytes that look like UTF-8 yields UTF-8. Text with no
    // clue, and empty input, take the default, then the system GBK.
    const struct {
        const char* row;
        std::string bytes;
        bool webPage;
        const char16_t* defaultName;
        const char16_t* name;
        int markLength;
    } cases[] = {
        {"utf8_mark",
         "\xEF\xBB\xBF"
         "abc",
         false, u"", u"UTF-8", 3},
        {"utf16le_mark",
         "\xFF\xFE"
         "a",
         false, u"", u"UTF-16", 2},
        {"utf16be_mark",
         "\xFE\xFF"
         "a",
         false, u"", u"UTF-16BE", 2},
        {"zero_second_byte", std::string("a\0b\0", 4), false, u"", u"UTF-16", kUntouched},
        {"zero_first_byte", std::string("\0a\0b", 4), false, u"", u"UTF-16BE", kUntouched},
        {"one_zero_byte_is_no_utf16", std::string("\0", 1), false, u"Big5", u"Big5", kUntouched},
        {"web_meta_claim", "<meta charset=\"big5\">abc", true, u"", u"big5", kUntouched},
        {"web_gbk_claim_on_gbk_bytes", "<meta content=\"text/html; charset=gb2312\">" + gbkChinese, true, u"",
         u"gb2312", kUntouched},
        {"web_gbk_claim_on_utf8_bytes", "<meta charset=\"GBK\">" + utf8Chinese, true, u"", u"UTF-8", kUntouched},
        {"meta_ignored_unless_web_page", "<meta charset=\"big5\">abc", false, u"", u"GBK", kUntouched},
        {"utf8_looking_bytes", "abc" + utf8Chinese, false, u"Big5", u"UTF-8", kUntouched},
        {"ascii_takes_the_default", "plain ascii", false, u"Big5", u"Big5", kUntouched},
        {"ascii_without_default_takes_system", "plain ascii", false, u"", u"GBK", kUntouched},
        {"gbk_bytes", gbkChinese, false, u"", u"GBK", kUntouched},
        {"empty", "", false, u"", u"GBK", kUntouched},
    };
    for (const auto& c : cases) {
        rg_ZhengShuLei mark(kUntouched);
        EXPECT_EQ(DetectEncoding(Bytes(c.bytes), c.webPage, &mark, c.defaultName), c.name) << c.row;
        EXPECT_EQ(mark.Value, c.markLength) << c.row;
    }
}

TEST(DetectEncoding, SystemCodePageIsTheLastChoiceBeforeGbk) {
    const std::string saved = getenv("LANG") ? getenv("LANG") : "";
    // With a Japanese LANG, ASCII text with no default takes the system code page rather than GBK;
    // LANG is put back afterwards.
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(DetectEncoding(Bytes("ascii"), false, nullptr, CWString()), u"SHIFT_JIS");
    setenv("LANG", saved.c_str(), 1);
}

TEST(LooksLikeUtf8, CountsValidSequencesAgainstStrayBytes) {
    // ASCII and empty input are not UTF-8. It takes more valid multi-byte sequences than stray
    // bytes, so one sequence and one stray byte fail while two and one pass. A four-byte sequence
    // must be whole, in shortest form, no higher than F4 8F BF BF, and not in plane 4, while
    // planes 2 and 14 and the last character are taken. Short GBK notes whose bytes form a
    // four-byte shape are refused.
    const struct {
        const char* row;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"empty", "", false},
        {"ascii_only", "hello", false},
        {"two_and_three_byte", "\xC3\xA9\xE4\xB8\xAD", true},
        {"four_byte_is_one_sequence", "\xF0\x9F\x98\x80", true},
        {"three_letters_and_an_emoji",
         "\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87"
         "b\r\n12\xF0\x9F\x98\x80x\r\n\xE6\x96\x87",
         true},
        {"short_note_with_an_emoji", "\xE5\xA5\xBD\xE7\x9A\x84\xF0\x9F\x91\x8D", true}, // 好的👍
        {"emoji_and_as_many_stray", "\xF0\x9F\x98\x80\xFF", false},
        {"last_character_of_unicode", "\xF4\x8F\xBF\xBF", true},
        {"plane_14_tag", "\xF3\xA0\x80\x81", true},
        {"four_byte_overlong", "\xF0\x8F\xBF\xBF", false},
        {"four_byte_past_unicode", "\xF4\x90\x80\x80", false},
        {"lead_past_f4", "\xF5\x80\x80\x80", false},
        {"plane_4_holds_no_characters", "\xF1\x80\x80\x80", false},
        {"four_byte_cut_short", "\xF0\x9F\x98", false},
        {"four_byte_broken_by_ascii", "\xF0\x9F\x41\x80", false},
        // GBK whose byte pairs look like 4-byte sequences.
        {"gbk_sentence_with_such_pairs",
         "\xF2\xA3\xB4\xA8\xB7\xA2\xD5\xB9\xBA\xDC\xBF\xEC\xA3\xAC\xF1\xBA\xF1\xBB\xCA\xE7\xC5\xAE",
         false}, // 颍川发展很快，窈窕淑女
        {"gbk_rows_f1_f2_read_as_no_plane_in_use", "\xF2\xA3\xB4\xA8\xF1\xBC\xBD\xA8", false}, // 颍川窦建
        {"gbk_f0_pairs_among_other_text", "\xF0\xAF\xB0\xB2\xF0\xAF\xB0\xB2\xF0\xAF\xB0\xB2\xD6\xD0\xCE\xC4",
         false}, // 鸠安鸠安鸠安中文
        {"gbk_poem_line",
         "\xF0\xA9\xD4\xC2\xB5\xB1\xBF\xD5\xA3\xAC\xF0\xAF\xB0\xB2\xC6\xE4\xB3\xB2\xA3\xAC\xF0\xBD\xB7\xEF\xBA\xCD\xC3"
         "\xF9",
         false}, // 皓月当空，鸠安其巢，鸾凤和鸣
        // Short GBK notes: a character of the rows F0 to F7 whose second byte
        // is up to BF, then one whose bytes are both up to BF, look like one
        // character of planes 2 to 15.
        {"gbk_pair_like_plane_2", "\xF0\xA9\xA3\xAC", false},                       // 皓，
        {"gbk_name_like_plane_2", "\xD2\xA6\xF0\xA2\xB4\xAE", false},               // 姚稷串
        {"gbk_pair_with_full_stop", "\xF0\xA8\xA1\xA3", false},                     // 皎。
        {"gbk_pair_with_bu", "\xF0\xA5\xB2\xBB", false},                            // 馥不
        {"gbk_row_f3_like_plane_15", "\xF3\xAB\xA3\xAC\xF3\xAB\xB1\xB1", false},    // 螳，螳北
        {"gbk_pairs_and_a_two_byte_look_alike", "\xF0\xAF\xB5\xBD\xCB\xB5", false}, // 鸠到说
        // Real 4-byte text: emoji, and plane 2 below A1.
        {"emoji_pair", "\xF0\x9F\x8E\x89\xF0\x9F\x91\x8C", true},           // 🎉👌
        {"emoji_after_a_full_stop", "\xE3\x80\x82\xF0\x9F\x98\x82", true},  // 。😂
        {"plane_2_character", "\xF0\xA0\xAE\xB7", true},                    // 𠮷
        {"plane_2_name", "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6", true}, // 𠮷野家
        {"gbk", "\xD6\xD0\xCE\xC4", false},
        {"more_valid_than_stray", "\xE4\xB8\xAD\xE6\x96\x87\xFF", true},
        {"as_many_stray_as_valid", "\xE4\xB8\xAD\xFF", false},
        {"truncated_at_end", "\xE4\xB8", false},
        {"long_ascii_run_then_utf8", std::string(37, 'a') + "\xE4\xB8\xAD", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeUtf8(Bytes(c.bytes)), c.utf8) << c.row;
    }
}

// A GB2312 character of the rows F0 to F7 whose second byte is up to BF,
// then any whose bytes are both up to BF: four bytes shaped as a UTF-8
// sequence of planes 2 to 15, a two-character GBK note every one.
TEST(LooksLikeUtf8, NoTwoGbkCharactersShapedAsAFourByteSequenceAreUtf8) {
    int utf8 = 0;
    std::string first;
    // Every lead byte F0 to F7 with three bytes each from A1 to BF: 8 × 31 × 31 × 31 = 238328
    // notes, none of which may read as UTF-8.
    for (int lead = 0xF0; lead <= 0xF7; ++lead) {
        for (int second = 0xA1; second <= 0xBF; ++second) {
            for (int third = 0xA1; third <= 0xBF; ++third) {
                for (int fourth = 0xA1; fourth <= 0xBF; ++fourth) {
                    const char note[] = {char(lead), char(second), char(third), char(fourth)};
                    // utf8++ == 0 holds only for the first hit, whose bytes are kept for the
                    // failure message.
                    if (LooksLikeUtf8(std::string_view(note, 4)) && utf8++ == 0) {
                        first = testing::PrintToString(std::string_view(note, 4));
                    }
                }
            }
        }
    }
    EXPECT_EQ(utf8, 0) << "the first: " << first;
}

TEST(FindHtmlCharset, TakesTheFirstMetaTagThatNamesOne) {
    // Only quoted values count, in single or double quotes, and the key and tag match in any case.
    // The first meta tag naming a charset wins; text outside a meta tag, or in one never closed,
    // gives nothing.
    const struct {
        const char* row;
        const char16_t* html;
        const char16_t* charset;
    } cases[] = {
        {"html5", u"<head><meta charset=\"utf-8\"></head>", u"utf-8"},
        {"http_equiv", u"<META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", u"gb2312"},
        {"single_quotes", u"<meta charset='Big5'>", u"Big5"},
        {"unquoted_gives_nothing", u"<meta charset=utf-8>", u""},
        {"second_tag", u"<meta name=\"x\"><meta charset=\"koi8-r\">", u"koi8-r"},
        {"case_of_the_key", u"<MeTa CHARSET=\"euc-jp\">", u"euc-jp"},
        {"no_meta", u"<html>charset=\"utf-8\"</html>", u""},
        {"unclosed_tag", u"<meta charset=\"utf-8\"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindHtmlCharset(c.html), c.charset) << c.row;
    }
}

class TextFiles : public FileTestFolder {};

TEST_F(TextFiles, ReadsWithDetectionOrAGivenName) {
    // Given names are normalised in the caller's variable, utf8 to UTF-8 and ANSI to GBK. A
    // default of 默认 or 系统默认 stands for the system encoding, and a zero unit stays in the text.
    const struct {
        const char* row;
        std::string bytes;
        const char16_t* encoding;
        const char16_t* defaultName;
        const char16_t* detected;
        bool hasMark;
        std::u16string text;
    } cases[] = {
        {"utf8_mark_detected",
         "\xEF\xBB\xBF"
         "abc",
         u"", u"", u"UTF-8", true, u"abc"},
        {"utf16be_mark_named", "\xFE\xFF\x4E\x2D", u"UTF-16BE", u"", u"UTF-16BE", true, u"中"},
        {"utf16le_without_mark", std::string("a\0b\0", 4), u"", u"", u"UTF-16", false, u"ab"},
        {"named_utf8_spelling",
         "\xEF\xBB\xBF"
         "x",
         u"utf8", u"", u"UTF-8", true, u"x"},
        {"ansi_named", "\xD6\xD0", u"ANSI", u"", u"GBK", false, u"中"},
        {"default_moren_means_system", "ascii", u"", u"默认", u"GBK", false, u"ascii"},
        {"default_xitong_moren_means_system", "ascii", u"", u"系统默认", u"GBK", false, u"ascii"},
        {"default_used", "\xC1\x63", u"", u"Big5", u"Big5", false, u"繁"},
        {"zero_unit_kept", std::string("ab\0cd", 5), u"UTF-8", u"", u"UTF-8", false, std::u16string(u"ab\0cd", 5)},
    };
    for (const auto& c : cases) {
        MakeFile("f.txt", c.bytes);
        CWString encoding = c.encoding;
        // The mark is preset to the opposite of the expected value, and the status to
        // UnknownEncoding, so each row shows that the read wrote both.
        rg_LuoJiXingLei hasMark(!c.hasMark);
        TextFileStatus status = TextFileStatus::UnknownEncoding;
        EXPECT_EQ(ReadTextFile(Path("f.txt"), encoding, &hasMark, c.defaultName, &status), CWString(c.text)) << c.row;
        EXPECT_EQ(encoding, c.detected) << c.row;
        EXPECT_EQ(hasMark.Value, c.hasMark) << c.row;
        EXPECT_EQ(status, TextFileStatus::Ok) << c.row;
    }
}

TEST_F(TextFiles, WholeFileBytesHoldTheWholeFileOrRefuseIt) {
    std::string large;
    for (int k = 0; large.size() < 300 * 1024; ++k)
        large += "line " + std::to_string(k) + "\n";
    MakeFile("small.txt", "small");
    MakeFile("empty.txt", "");
    MakeFile("large.txt", large);
    MakeFolder("folder");
    // A FIFO is neither a folder nor a regular file, so Open must report NotAFile.
    ASSERT_EQ(mkfifo(Native("fifo").c_str(), 0600), 0);
    const struct {
        const char* row;
        CWString path;
        FileStatus status;
        std::string bytes;
    } cases[] = {
        {"small", Path("small.txt"), FileStatus::Ok, "small"},
        {"empty", Path("empty.txt"), FileStatus::Ok, ""},
        {"large", Path("large.txt"), FileStatus::Ok, large},
        {"missing", Path("missing.txt"), FileStatus::NotFound, ""},
        {"folder", Path("folder"), FileStatus::IsAFolder, ""},
        {"pipe", Path("fifo"), FileStatus::NotAFile, ""},
    };
    for (const auto& c : cases) {
        WholeFileBytes file;
        // After a good open View holds the whole file, 300 KiB in the large row; after a refused
        // one it holds nothing.
        EXPECT_EQ(file.Open(c.path).status, c.status) << c.row;
        EXPECT_TRUE(file.View() == c.bytes) << c.row;
    }
    // A file that reports no size is read to its end.
    WholeFileBytes status;
    // Files under /proc report a size of 0 yet hold text, so the read must go on to the end rather
    // than stop at the reported size.
    ASSERT_TRUE(status.Open(CWString(u"/proc/self/status")).Ok());
    EXPECT_NE(status.View().find("Name:"), std::string_view::npos);
}

TEST_F(TextFiles, EveryKindOfFileIsDetectedAlikeAtAnySizeAndEnd) {
    // Each body repeated to a few bytes and to beyond 256 KiB, then ended by
    // 0 to 9 ASCII bytes, so sequences sit at every place of a word and the
    // last ones are cut by the end.
    const struct {
        const char* row;
        std::string head;
        std::string body;
        std::string tail;
        const char16_t* detected;
        bool hasMark;
    } cases[] = {
        {"ascii_only", "", "plain text, 42 lines\n", "", u"GBK", false},
        {"utf8_mark", "\xEF\xBB\xBF", "\xD6\xD0\xCE\xC4 gbk after a mark ", "", u"UTF-8", true},
        {"utf16le_mark", "\xFF\xFE", std::string("-\0N\0", 4), "", u"UTF-16", true},
        {"utf16be_mark", "\xFE\xFF", std::string("\0-N\0", 4), "", u"UTF-16BE", true},
        {"utf16le_without_mark", "", std::string("a\0-N\x2D\x4E", 6), "", u"UTF-16", false},
        {"utf8_one_invalid_byte_near_its_end", "", "\xE4\xB8\xAD\xE6\x96\x87 text ", "\xFF ok", u"UTF-8", false},
        {"dense_gbk", "", "\xD6\xD0\xCE\xC4\xB5\xC4\xCE\xC4\xB1\xBE\xA3\xAC", "", u"GBK", false},
        {"as_many_stray_as_valid", "", "\xE4\xB8\xAD\xFF", "", u"GBK", false},
        {"one_valid_more", "", "\xE4\xB8\xAD\xE6\x96\x87\xFF", "", u"UTF-8", false},
        {"leads_cut_short", "", "\xE0\x80\xC0\x80\xC3", "", u"GBK", false},
        {"two_byte_sequences", "", "\xC3\xA9t\xC2\xB5", "\xC3", u"UTF-8", false},
        {"four_byte_sequences", "", "\xF0\x9F\x98\x80\xC3\xA9", "", u"UTF-8", false},
        {"letters_and_an_emoji", "",
         "\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87"
         "b\r\n12\xF0\x9F\x98\x80x\r\n",
         "\xE6\x96\x87", u"UTF-8", false},
        {"mostly_emoji", "", "\xF0\x9F\x91\x8D\xF0\x9F\x98\x80 ok\xFF", "", u"UTF-8", false},
        {"four_byte_leads_cut_short", "", "\xF0\x9F\x98 \xF4\x90\x80\x80\xF1\x80\x80\x80", "", u"GBK", false},
        {"gbk_with_pairs_like_four_byte_sequences", "",
         "\xF0\xAF\xB0\xB2\xF2\xA3\xB4\xA8\xF1\xBC\xBD\xA8\xF0\xAF\xB0\xB2\xD6\xD0", "", u"GBK", false},
        // 皓，姚稷串螳，
        {"gbk_pairs_like_planes_2_and_15", "", "\xF0\xA9\xA3\xAC\xD2\xA6\xF0\xA2\xB4\xAE\xF3\xAB\xA3\xAC", "", u"GBK",
         false},
        // 𠮷野家 👌
        {"plane_2_and_emoji", "", "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6 \xF0\x9F\x91\x8C", "", u"UTF-8", false},
    };
    // Each body, repeated, must be detected alike at 40 bytes and past 256 KiB. The rows cover
    // marks, UTF-16 without a mark, UTF-8 with one bad byte near its end, dense GBK, equal counts
    // of valid and stray bytes giving GBK, and GBK pairs shaped like four-byte sequences.
    for (const auto& c : cases) {
        for (const std::size_t size : {std::size_t(40), std::size_t(300 * 1024)}) {
            std::string bytes = c.head;
            while (bytes.size() < size)
                bytes += c.body;
            bytes += c.tail;
            for (int end = 0; end < 10; ++end) {
                SCOPED_TRACE(testing::Message() << c.row << ", " << bytes.size() << " bytes");
                // Detection over the bytes in memory must give the same name as the file read.
                EXPECT_EQ(DetectEncoding(bytes, false, nullptr, CWString()), c.detected);
                MakeFile("f.txt", bytes);
                CWString encoding;
                // Preset to the opposite of the expected mark, so the read must write it.
                rg_LuoJiXingLei hasMark(!c.hasMark);
                TextFileStatus status = TextFileStatus::ReadFailed;
                const CWString text = ReadTextFile(Path("f.txt"), encoding, &hasMark, CWString(), &status);
                EXPECT_EQ(status, TextFileStatus::Ok);
                EXPECT_EQ(encoding, c.detected);
                EXPECT_EQ(hasMark.Value, c.hasMark);
                // The same text as from the bytes in memory.
                CMemBlock inMemory = Bytes(bytes);
                CWString again;
                // Decodes the block in place, from memory since the path is empty; its text must
                // equal what the file read gave.
                DecodeTextFileBytes(inMemory, CWString(), again, nullptr, nullptr, CWString());
                EXPECT_TRUE(inMemory.TextView() == text.View());
                // Appends one ASCII byte taken from the row's name, so the ten passes end the
                // bytes 0 to 9 bytes further on.
                bytes += c.row[end % 3];
            }
        }
    }
}

TEST_F(TextFiles, LargeFilesReadAsTheirBytesDecodeInMemory) {
    // Files past 1 MiB are read a stretch at a time, checked and decoded as
    // they come: the same name and text as the bytes decoded whole, with
    // pairs and sequences cut by the stretches at every place.
    const auto repeat = [](const std::string& piece, std::size_t size) {
        std::string out;
        while (out.size() < size)
            out += piece;
        return out;
    };
    const std::string gbk = "\xD6\xD0\xCE\xC4\xB5\xC4\xCE\xC4\xB1\xBE\xA3\xAC";
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 text ";
    // 好的👍 😀, sequences cut by the stretches at every place.
    const std::string emoji = "\xE5\xA5\xBD\xE7\x9A\x84\xF0\x9F\x91\x8D \xF0\x9F\x98\x80";
    // 鸠安颍川窦建鸠安中: two pairs that look like one 4-byte sequence, twice.
    const std::string gbkLikeFour = "\xF0\xAF\xB0\xB2\xF2\xA3\xB4\xA8\xF1\xBC\xBD\xA8\xF0\xAF\xB0\xB2\xD6\xD0";
    const std::size_t mib = 1 << 20;
    // The rows put bytes at and around 1 MiB. They include exactly 1 MiB, a leading "a" that
    // shifts every pair across the stretch ends, and a lead byte at the very end. They include
    // mixes where the larger part decides: half a MiB of GBK then 2 MiB of UTF-8 is UTF-8, and the
    // reverse is GBK. Bytes GBK refuses and a UTF-8 mark before GBK bytes, which still gives
    // UTF-8, complete the set.
    const struct {
        const char* row;
        std::string bytes;
        const char16_t* defaultName;
        const char16_t* detected;
    } cases[] = {
        {"dense_gbk", repeat(gbk, mib + 100), u"", u"GBK"},
        {"gbk_pairs_across_every_stretch", "a" + repeat(gbk, mib + 7), u"", u"GBK"},
        {"gbk_cut_lead_at_the_end", repeat(gbk, mib) + "\xD6", u"", u"GBK"},
        {"exactly_one_mib", repeat(gbk, mib).substr(0, mib), u"", u"GBK"},
        {"refused_bytes", repeat(gbk + "\x80\xFF\x81\x30 ", mib + 3), u"", u"GBK"},
        {"ascii_only", repeat("plain text\r\n", mib + 5), u"", u"GBK"},
        {"utf8", repeat(utf8, mib + 9), u"", u"UTF-8"},
        {"ascii_then_utf8", repeat("plain ", mib) + utf8, u"", u"UTF-8"},
        {"gbk_then_more_utf8", repeat(gbk, mib / 2) + repeat(utf8, 2 * mib), u"", u"UTF-8"},
        {"utf8_then_more_gbk", repeat(utf8, 200 * 1024) + repeat(gbk, 2 * mib), u"", u"GBK"},
        {"utf8_with_emoji", repeat(emoji, mib + 11), u"", u"UTF-8"},
        {"gbk_with_pairs_like_four_byte_sequences", repeat(gbkLikeFour, mib + 5), u"", u"GBK"},
        {"default_without_tables", repeat("\xC1\x63", mib), u"Big5", u"Big5"},
        {"default_gbk", repeat(gbk, mib), u"GBK", u"GBK"},
        {"utf8_mark", "\xEF\xBB\xBF" + repeat(gbk, mib), u"", u"UTF-8"},
        {"utf16_without_mark", repeat(std::string("a\0-N", 4), mib), u"", u"UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MakeFile("f.txt", c.bytes);
        CWString encoding;
        rg_LuoJiXingLei hasMark(true);
        TextFileStatus status = TextFileStatus::ReadFailed;
        const CWString text = ReadTextFile(Path("f.txt"), encoding, &hasMark, c.defaultName, &status);
        EXPECT_EQ(status, TextFileStatus::Ok);
        EXPECT_EQ(encoding, c.detected);
        // The stretched read must agree with DetectEncoding over the whole bytes.
        EXPECT_EQ(encoding, DetectEncoding(c.bytes, false, nullptr, c.defaultName));
        // Only the utf8_mark row starts with a mark; every other row must clear the preset true.
        EXPECT_EQ(hasMark.Value, c.bytes.starts_with("\xEF\xBB\xBF"));
        CMemBlock inMemory = Bytes(c.bytes);
        CWString again;
        // Decoding the same bytes whole in memory must give the same name, length and units.
        DecodeTextFileBytes(inMemory, CWString(), again, nullptr, nullptr, c.defaultName);
        EXPECT_EQ(again, encoding);
        const std::u16string_view whole = inMemory.TextView();
        EXPECT_EQ(text.GetLength(), static_cast<int>(whole.size()));
        EXPECT_TRUE(whole == text.View());
    }
}

TEST_F(TextFiles, MarkOfAnotherEncodingIsDecodedAsText) {
    const std::string bytes = "\xEF\xBB\xBF"
                              "abc";
    MakeFile("f.txt", bytes);
    CWString encoding = CWString::Const(u"GBK");
    rg_LuoJiXingLei hasMark(true);
    // A UTF-8 mark in a file read as GBK is no mark: hasMark is cleared and its three bytes are
    // decoded as GBK text along with the rest.
    const CWString text = ReadTextFile(Path("f.txt"), encoding, &hasMark, CWString());
    EXPECT_FALSE(hasMark.Value);
    EXPECT_EQ(text, DecodeText(bytes, u"GBK").text);
}

TEST_F(TextFiles, UnreadableFileIsToldApartFromAnEmptyOne) {
    MakeFile("empty.txt", "");
    CWString encoding;
    TextFileStatus status = TextFileStatus::ReadFailed;
    // An empty file reads as empty text with status Ok.
    EXPECT_EQ(ReadTextFile(Path("empty.txt"), encoding, nullptr, CWString(), &status), u"");
    EXPECT_EQ(status, TextFileStatus::Ok);

    // A missing file, or the test folder itself given by an empty name, reads as empty text with
    // ReadFailed. The name is still filled: with the default, or with GBK when there is none.
    const struct {
        const char* row;
        std::string name;
        const char16_t* defaultName;
        const char16_t* detected;
    } missing[] = {
        {"missing_with_default", "missing.txt", u"Big5", u"Big5"},
        {"missing_without_default", "missing.txt", u"", u"GBK"},
        {"folder", "", u"", u"GBK"},
    };
    for (const auto& c : missing) {
        CWString name;
        status = TextFileStatus::Ok;
        EXPECT_EQ(ReadTextFile(Path(c.name), name, nullptr, c.defaultName, &status), u"") << c.row;
        EXPECT_EQ(status, TextFileStatus::ReadFailed) << c.row;
        EXPECT_EQ(name, c.detected) << c.row;
    }

    MakeFile("f.txt", "abc");
    CWString unknown = CWString::Const(u"no-such-charset");
    // A given encoding that no converter knows gives UnknownEncoding and empty text.
    EXPECT_EQ(ReadTextFile(Path("f.txt"), unknown, nullptr, CWString(), &status), u"");
    EXPECT_EQ(status, TextFileStatus::UnknownEncoding);
}

TEST_F(TextFiles, MisDecodedBytesNeverGiveAnEmptyText) {
    MakeFile("f.txt", "ok \xCE\xC4\xD6\xD0"); // GBK read as UTF-8
    CWString encoding = CWString::Const(u"UTF-8");
    TextFileStatus status = TextFileStatus::ReadFailed;
    // The four GBK bytes read as UTF-8 give four U+FFFD, with status Ok and the text not empty.
    EXPECT_EQ(ReadTextFile(Path("f.txt"), encoding, nullptr, CWString(), &status), u"ok \uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(status, TextFileStatus::Ok);
}

// The read counts the places it could not decode, so a caller can tell the
// text from the file's bytes: a U+FFFD the file spells itself is no such
// place, an odd last byte of UTF-16 is one, and a large GBK file read by
// tables counts as a small one does.
TEST_F(TextFiles, TheReadCountsThePlacesItCouldNotDecode) {
    // In the rows that spell U+FFFD, the spelled ones count as none and only the stray FF counts.
    // An odd last byte of UTF-16 counts as one place, a whole pair as none.
    const struct {
        const char* row;
        std::string bytes;
        const char16_t* encoding;
        std::int64_t undecoded;
    } cases[] = {
        {"clean UTF-8", "中文 ok", u"UTF-8", 0},
        {"UTF-8 bad bytes", "ok \xCE\xC4\xD6\xD0", u"UTF-8", 4},
        {"UTF-8 spelling U+FFFD",
         "\xEF\xBF\xBD"
         "a\xFF"
         "\xEF\xBF\xBD",
         u"UTF-8", 1},
        {"GBK stray byte",
         "\xD6\xD0\xFF"
         "a",
         u"GBK", 1},
        {"GBK lead byte at the end", "a\xD6", u"GBK", 1},
        {"UTF-16 odd length", std::string("a\0b", 3), u"UTF-16LE", 1},
        {"UTF-16BE even", std::string("\0a", 2), u"UTF-16BE", 0},
        {"GB18030 spelling U+FFFD",
         "\x84\x31\xA4\x37"
         "\xFF",
         u"GB18030", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MakeFile("f.txt", c.bytes);
        CWString encoding = c.encoding;
        std::int64_t undecoded = -1;
        ReadTextFile(Path("f.txt"), encoding, nullptr, CWString(), nullptr, &undecoded);
        EXPECT_EQ(undecoded, c.undecoded);
    }
    // More than a megabyte of GBK with three stray bytes, detected.
    std::string large;
    // Lines are 4 + 4 + 2 = 10 bytes, so size / 20 * 10, a multiple of 10, falls at a line start.
    while (large.size() < (3u << 20)) {
        large += "\xD6\xD0\xCE\xC4 abc\r\n";
    }
    large.insert(large.size() / 20 * 10, "\xFF"); // at line starts, never inside a pair
    // 100 is ten lines in, before the first insert, so it is still a line start.
    large.insert(100, "\xFF");
    large += "\xD6"; // a lead byte without its trail
    MakeFile("large.txt", large);
    CWString encoding;
    std::int64_t undecoded = -1;
    ReadTextFile(Path("large.txt"), encoding, nullptr, CWString(), nullptr, &undecoded);
    EXPECT_EQ(encoding, u"GBK");
    // Two stray bytes plus the lead byte left at the end make 3, as the small GBK rows count them.
    EXPECT_EQ(undecoded, 3);
}

TEST_F(TextFiles, DecodeTextFileBytesFromMemoryOrFile) {
    CMemBlock bytes = Bytes(std::string_view("\xFF\xFE"
                                             "A\0",
                                             4));
    CWString encoding;
    rg_LuoJiXingLei hasMark(false);
    // From memory, with an empty path: the UTF-16 mark is taken off, leaving "A", with the name
    // UTF-16 and hasMark set.
    EXPECT_EQ(DecodeTextFileBytes(bytes, CWString(), encoding, &hasMark, nullptr, CWString()), TextFileStatus::Ok);
    EXPECT_EQ(bytes.ToText(), u"A");
    EXPECT_EQ(encoding, u"UTF-16");
    EXPECT_TRUE(hasMark.Value);

    MakeFile("f.txt", "\xD6\xD0");
    CMemBlock fromFile = Bytes("replaced");
    CMemBlock raw;
    CWString detected;
    // With a path, the file's bytes replace the block's content, and raw receives the file's bytes
    // before decoding.
    EXPECT_EQ(DecodeTextFileBytes(fromFile, Path("f.txt"), detected, nullptr, &raw, CWString()), TextFileStatus::Ok);
    EXPECT_EQ(fromFile.ToText(), u"中");
    EXPECT_EQ(std::string(raw.View()), "\xD6\xD0");

    CMemBlock omitted = Bytes("untouched");
    omitted.SetNullObject(true);
    CMemBlock again;
    CWString name;
    // A raw block flagged as a null object is not written to.
    DecodeTextFileBytes(again, Path("f.txt"), name, nullptr, &omitted, CWString());
    EXPECT_EQ(std::string(omitted.View()), "untouched");
}

TEST_F(TextFiles, WritesWithAndWithoutMarks) {
    // Marks are written only for the UTF-8 and UTF-16 names. ANSI and an empty name become the
    // default or the system GBK, UTF8 becomes UTF-8, and other names, such as utf-16le, are kept
    // as written.
    const struct {
        const char* row;
        const char16_t* encoding;
        bool withMark;
        const char16_t* defaultName;
        const char16_t* normalised;
        std::string bytes;
    } cases[] = {
        {"utf8_mark", u"UTF-8", true, u"", u"UTF-8", "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"utf8_no_mark", u"UTF-8", false, u"", u"UTF-8", "\xE4\xB8\xAD"},
        {"utf8_spelling", u"UTF8", true, u"", u"UTF-8", "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"utf16_mark", u"UTF-16", true, u"", u"UTF-16", "\xFF\xFE\x2D\x4E"},
        {"utf16le_no_mark", u"utf-16le", false, u"", u"utf-16le", "\x2D\x4E"},
        {"utf16be_mark", u"UTF-16BE", true, u"", u"UTF-16BE", "\xFE\xFF\x4E\x2D"},
        {"ansi_has_no_mark", u"ANSI", true, u"", u"GBK", "\xD6\xD0"},
        {"ansi_takes_default", u"ANSI", true, u"Big5", u"Big5", "\xA4\xA4"},
        {"empty_means_ansi", u"", false, u"", u"GBK", "\xD6\xD0"},
        {"other_charset", u"GB2312", true, u"", u"GB2312", "\xD6\xD0"},
    };
    for (const auto& c : cases) {
        CWString encoding = c.encoding;
        EXPECT_TRUE(WriteTextFile(u"中", Path("out/w.txt"), encoding, c.withMark, c.defaultName)) << c.row;
        EXPECT_EQ(encoding, c.normalised) << c.row;
        EXPECT_EQ(Read("out/w.txt"), c.bytes) << c.row;
    }
}

TEST_F(TextFiles, ZeroUnitsSurviveReadAndWrite) {
    CWString encoding = CWString::Const(u"UTF-8");
    // Written as 5 bytes, the zero included, and read back as the same 5 units.
    EXPECT_TRUE(WriteTextFile(CWString(u"ab\0cd", 5), Path("z.txt"), encoding, false, CWString()));
    EXPECT_EQ(Read("z.txt"), std::string("ab\0cd", 5));
    CWString readEncoding = CWString::Const(u"UTF-8");
    EXPECT_EQ(ReadTextFile(Path("z.txt"), readEncoding, nullptr, CWString()), CWString(u"ab\0cd", 5));
}

TEST_F(TextFiles, UnknownCharsetNeverEmptiesTheFile) {
    MakeFile("keep.txt", "old content");
    CWString encoding = CWString::Const(u"no-such-charset");
    // The unknown charset fails, and the file keeps its old content.
    EXPECT_FALSE(WriteTextFile(u"new", Path("keep.txt"), encoding, true, CWString()));
    EXPECT_EQ(Read("keep.txt"), "old content");
}

TEST_F(TextFiles, RoundTripThroughTheFileKeepsTextEncodingAndMark) {
    const char16_t* encodings[] = {u"UTF-8", u"UTF-16", u"UTF-16BE", u"GBK", u"Big5"};
    for (const char16_t* name : encodings) {
        for (bool withMark : {false, true}) {
            CWString written = name;
            ASSERT_TRUE(WriteTextFile(u"中文 text", Path("rt.txt"), written, withMark, CWString()));
            CWString read = name;
            rg_LuoJiXingLei hasMark(false);
            EXPECT_EQ(ReadTextFile(Path("rt.txt"), read, &hasMark, CWString()), u"中文 text") << Read("rt.txt");
            // GBK and Big5 take no mark, so a mark is read back only for the UTF names, and only
            // when one was written.
            const bool markable = written != u"GBK" && written != u"Big5";
            EXPECT_EQ(hasMark.Value, withMark && markable) << CWString(name).ToUtf8();
        }
    }
}

TEST(EncodeTextFileBytes, GivesTheWrittenBytesAndWhatTheEncodingCouldNotHold) {
    struct Row {
        const char* label;
        const char16_t* text;
        const char16_t* encoding;
        bool mark;
        std::string bytes;
        std::int64_t lost;
        bool readsBack; // detected on reading, as the notepad detects
    };
    // GBK loses two characters, each written as ?, so the text does not read back the same. A text
    // starting with U+FEFF, written as UTF-8 without a mark, begins with EF BB BF, which a reader
    // takes as a mark, so the text loses its first character; with a mark written, the second copy
    // survives.
    const Row rows[] = {
        {"gbk_loses_two", u"表情😀和✓", u"ANSI", false, "\xB1\xED\xC7\xE9?\xBA\xCD?", 2, false},
        {"gbk_fits", u"中文", u"GBK", true, "\xD6\xD0\xCE\xC4", 0, true},
        // An emoji is one character to the detection, as a Chinese one is.
        {"utf8_emoji_no_mark", u"表情😀和✓", u"UTF-8", false, "表情😀和✓", 0, true},
        {"utf8_only_emoji_no_mark", u"😀👍", u"UTF-8", false, "😀👍", 0, true},
        {"utf8_emoji_mark", u"表情😀和✓", u"UTF-8", true, "\xEF\xBB\xBF表情😀和✓", 0, true},
        {"utf8_mostly_chinese", u"中文中文中😀", u"UTF8", false, "中文中文中😀", 0, true},
        // A text that starts with U+FEFF loses it to a reader unless marked.
        {"utf8_leading_feff", u"\uFEFF中文中文", u"UTF-8", false, "\xEF\xBB\xBF中文中文", 0, false},
        {"utf8_leading_feff_mark", u"\uFEFF中文中文", u"UTF-8", true, "\xEF\xBB\xBF\xEF\xBB\xBF中文中文", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CWString encoding = row.encoding;
        CMemBlock bytes;
        EncodeLosses losses;
        ASSERT_TRUE(EncodeTextFileBytes(row.text, encoding, row.mark, CWString(), bytes, &losses).Ok());
        EXPECT_EQ(std::string(bytes.View()), row.bytes);
        EXPECT_EQ(losses.count, row.lost);
        EXPECT_EQ(ReadsBackAs(bytes, row.text), row.readsBack);
    }
    CWString unknown = u"no-such-charset";
    CMemBlock bytes;
    // An unknown charset fails with EINVAL.
    EXPECT_EQ(EncodeTextFileBytes(u"x", unknown, false, CWString(), bytes, nullptr).errorNumber, EINVAL);
}

TEST(CountTextLines, CountsTheSeparatorInUse) {
    // Only one separator counts: CRLF when one is present, so a lone LF beside it does not split.
    // A trailing separator makes an empty last line, so a\r\nb\r\n gives 3. nonBlank drops empty
    // lines and lines of spaces, and stripMarkup drops tags and script content, leaving 0 lines
    // for markup alone.
    const struct {
        const char* row;
        std::u16string text;
        bool nonBlank;
        bool stripMarkup;
        int lines;
    } cases[] = {
        {"empty", u"", false, false, 0},
        {"no_separator", u"abc", false, false, 1},
        {"two_crlf_lines", u"a\r\nb\r\n", false, false, 3},
        {"crlf_wins_over_lf", u"a\r\nb\nc", false, false, 2},
        {"lf_only", u"a\nb\nc", false, false, 3},
        {"cr_only", u"a\rb\rc\r", false, false, 4},
        {"blank_lines_dropped", u"a\r\n  \r\n\r\nb\r\n", true, false, 2},
        {"markup_stripped", u"<script>x\r\ny</script>a\r\nb", false, true, 2},
        {"only_markup", u"<head>\r\n</head>", false, true, 0},
    };
    for (const auto& c : cases) {
        CWString text(c.text);
        EXPECT_EQ(CountTextLines(text, c.nonBlank, c.stripMarkup), c.lines) << c.row;
    }
}

// A text that cannot be held in memory fails that one read with its reason;
// the process goes on. A child with a 2.5 GB address space reads files made
// of holes (no disk block): 1.5 GiB of zero bytes reads as UTF-16, 1.5 GiB
// of text, which together with the file's bytes is more than the space
// allows; a text that fits still reads. Also the start of such a file only.
TEST_F(TextFiles, ATextTooLargeForMemoryFailsThatReadAndTheProcessLives) {
    // 3 << 29 bytes is 1.5 × 2^30.
    constexpr std::uintmax_t kHuge = std::uintmax_t{3} << 29; // 1.5 GiB
    MakeSparseFile(Native("huge.txt"), kHuge);
    MakeSparseFile(Native("huge_utf8.txt"), kHuge, "UTF-8 文字\r\n");
    // 64 MiB of zero bytes is detected as UTF-16, two bytes a unit: 32 << 20 units.
    MakeSparseFile(Native("fits.txt"), std::uintmax_t{64} << 20);
    struct Row {
        const char* row;
        const char* file;
        const char16_t* encoding;
        TextFileStatus status;
        int units;
    };
    const Row rows[] = {
        {"detected_utf16", "huge.txt", u"", TextFileStatus::TooLarge, 0},
        {"given_utf8", "huge.txt", u"UTF-8", TextFileStatus::TooLarge, 0},
        {"given_gbk", "huge.txt", u"GBK", TextFileStatus::TooLarge, 0},
        {"detected_utf8", "huge_utf8.txt", u"", TextFileStatus::TooLarge, 0},
        {"fits", "fits.txt", u"", TextFileStatus::Ok, 32 << 20},
    };
    // The reads run in a child limited to 2500 << 20 bytes of address space, so a crash shows as a
    // signal rather than ending this run. The child returns one line per row for the parent to
    // compare.
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
        std::string report;
        for (const Row& row : rows) {
            CWString encoding = row.encoding;
            TextFileStatus status = TextFileStatus::Ok;
            const CWString text = ReadTextFile(Path(row.file), encoding, nullptr, CWString(), &status);
            // A row passes only with both the status and the unit count it expects.
            const bool asExpected = status == row.status && text.GetLength() == row.units;
            report += std::string(row.row) + (asExpected ? " ok\n" : " wrong\n");
        }
        // The start of the huge file reads in its whole file's encoding.
        CWString encoding;
        bool complete = true;
        TextFileStatus status = TextFileStatus::ReadFailed;
        // A start of at most 1 << 20 is read: it is not complete, it is named by the detection
        // over the whole file, and it is shorter than 1 << 20 units. Its first 10 units are the
        // file's first line.
        const CWString start = ReadTextFileStart(Path("huge_utf8.txt"), 1 << 20, encoding, complete, &status);
        const bool startOk = status == TextFileStatus::Ok && !complete && encoding == u"UTF-8" &&
                             start.Left(10) == CWString(u"UTF-8 文字\r\n") && start.GetLength() < (1 << 20);
        report += std::string("start") + (startOk ? " ok\n" : " wrong\n");
        return report;
    });
    EXPECT_TRUE(run.Exited) << "the child ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    // One ok line per row, then the start check, in order.
    EXPECT_EQ(run.Report, "detected_utf16 ok\ngiven_utf8 ok\ngiven_gbk ok\ndetected_utf8 ok\nfits ok\nstart ok\n");
}

} // namespace
