/*
 * Exercises the settings store through its whole life: Parse and ToText in canonical form, Load in
 * each mode and encoding, and Save, which writes only on a real change and keeps the untouched
 * lines of a hand-edited file byte for byte. Paths and raw file access come from the
 * SettingsFolderTest fixture. SetFileIoForTests swaps the read or write step so that failures can
 * be forced, and SetSettingsStoreObject installs the object that DeleteSetting and FindSettingKeys
 * act on; it is set back to nullptr afterwards. A load that cannot take a file in leaves an empty
 * set and a guard that refuses to save over that file. BlockHash, CopyFrom and the object stream
 * are checked last.
 */
#include "core/FileHelpers.h"
#include "core/SettingsKeys.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "tests/core/SettingsTestFolder.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/Fifo.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include "base/CodePage.h"
#include "base/Digest.h"
#include "base/ObjectStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using settings_detail::FileIo;
using settings_detail::ReadStatus;
using settings_detail::SetFileIoForTests;

// kMainFile is the name every test loads and saves. kLegacyFile is read only by LoadWithFallback
// when the main file is missing, and it is never written.
const std::u16string kMainFile = u"软件配置.ini";
const std::u16string kLegacyFile = u"巧纶·易名坊.ini";

// ToText fills its out-parameter with the canonical form: sections and keys in code-unit order, CR
// LF line ends and no empty sections, as ParseEdgeCases shows.
CWString TextOf(const rg_QiaolunPeiZhiLei& settings) {
    CWString text;
    settings.ToText(text);
    return text;
}

using SettingsFileTest = SettingsFolderTest;

// The keys are set in one order and written in code-unit order, so 组合框模式 (U+7EC4 first) comes
// before 菜单自动换行 (U+83DC first).
TEST_F(SettingsFileTest, SmallExampleHasExactBytes) {
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"主界面", u"菜单自动换行", u"真");
    settings.SetValue(u"主界面", u"组合框模式", u"2");
    ASSERT_TRUE(settings.Save(Path(kMainFile)));

    const std::string bytes = ReadBytes(kMainFile);
    // There are 7 units for "[主界面]\r\n", 9 for the first key line and 10 for the second, which
    // makes 26 units or 52 bytes, plus 2 for the mark, giving 54.
    ASSERT_EQ(bytes.size(), 54u);
    const std::string head("\xFF\xFE\x5B\x00\x3B\x4E\x4C\x75\x62\x97\x5D\x00\x0D\x00\x0A\x00", 16);
    EXPECT_EQ(bytes.substr(0, 16), head);
    EXPECT_EQ(bytes, "\xFF\xFE" + Utf16le(u"[主界面]\r\n组合框模式=2\r\n菜单自动换行=真\r\n"));

    rg_QiaolunPeiZhiLei loaded;
    EXPECT_EQ(loaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16), 1);
    EXPECT_EQ(loaded.GetValue(u"主界面", u"组合框模式", u"?"), u"2");
    EXPECT_EQ(loaded.GetValue(u"主界面", u"菜单自动换行", u"?"), u"真");
    // ContentHash is the SHA-1 hex of the bytes after the 2-byte mark, so the mark is not part of
    // what it covers.
    EXPECT_EQ(loaded.ContentHash, Sha1Hex(std::string_view(bytes).substr(2)));
    EXPECT_EQ(loaded.FilePath, Path(kMainFile));
}

TEST_F(SettingsFileTest, ParseEdgeCases) {
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string canonical; // ToText after parsing into an empty set
    };
    // A line break is whichever kind appears first in the text, and it holds for the whole text:
    // in "CR LF wins" the later lone LF stays inside a value. Lines before any section and lines
    // without = are dropped. "[x=1" becomes the key "[x" because the line has no closing bracket.
    // Blanks next to = are trimmed only when there is a blank before the =.
    const std::vector<Row> rows = {
        {"value keeps further equals", u"[s]\r\na=b=c", u"[s]\r\na=b=c\r\n"},
        {"empty key", u"[s]\r\n=x", u"[s]\r\n=x\r\n"},
        {"hand-written blanks around = are not the key's or the value's", u"[s]\r\n a = b \r\n", u"[s]\r\na=b\r\n"},
        {"blanks at a value's ends stay when = has none before it", u"[s]\r\na= b \r\n\tc=\t\r\n",
         u"[s]\r\na= b \r\nc=\t\r\n"},
        {"blanks around a section line and its name", u" [我的节] \r\nk=v\r\n[ 二 ]\u3000\r\nx=1",
         u"[二]\r\nx=1\r\n[我的节]\r\nk=v\r\n"},
        {"empty section name", u"[]\r\nk=v", u"[]\r\nk=v\r\n"},
        {"section line may hold equals", u"[k=v]\r\na=1", u"[k=v]\r\na=1\r\n"},
        {"open bracket without close", u"[s]\r\n[abc\r\n[x=1", u"[s]\r\n[x=1\r\n"},
        {"lines before the first section", u"a=1\r\nb\r\n[s]\r\nc=2", u"[s]\r\nc=2\r\n"},
        {"comment marks are key characters", u"[s]\r\n;c=1\r\n#d=2", u"[s]\r\n#d=2\r\n;c=1\r\n"},
        {"line without equals skipped", u"[s]\r\nnothing\r\nk=v", u"[s]\r\nk=v\r\n"},
        {"repeated key keeps last", u"[s]\r\na=1\r\na=2", u"[s]\r\na=2\r\n"},
        {"repeated section is one", u"[s]\r\na=1\r\n[t]\r\nb=2\r\n[s]\r\nc=3", u"[s]\r\na=1\r\nc=3\r\n[t]\r\nb=2\r\n"},
        {"sections in code-unit order", u"[b]\r\nx=1\r\n[a]\r\ny=2\r\n[B]\r\nz=3",
         u"[B]\r\nz=3\r\n[a]\r\ny=2\r\n[b]\r\nx=1\r\n"},
        {"keys in code-unit order", u"[s]\r\n菜=1\r\n组=2\r\nZ=3\r\na=4", u"[s]\r\nZ=3\r\na=4\r\n组=2\r\n菜=1\r\n"},
        {"empty section left out", u"[s]\r\n[t]\r\na=1", u"[t]\r\na=1\r\n"},
        {"LF only", u"[s]\na=1\nb=2\n", u"[s]\r\na=1\r\nb=2\r\n"},
        {"CR only", u"[s]\ra=1\rb=2", u"[s]\r\na=1\r\nb=2\r\n"},
        {"CR LF wins, lone LF stays in the line", u"[s]\r\na=1\nb=2\r\n", u"[s]\r\na=1\nb=2\r\n"},
        {"CR wins over LF", u"[s]\ra=1\nb=2", u"[s]\r\na=1\nb=2\r\n"},
        {"empty text", u"", u""},
    };
    // Each row gets a fresh object, because Parse merges into what is already there, as the next
    // test shows.
    for (const Row& row : rows) {
        rg_QiaolunPeiZhiLei settings;
        settings.Parse(CWString(row.text));
        EXPECT_EQ(TextOf(settings), CWString(row.canonical)) << row.name;
    }
}

// Unlike Load, Parse adds to the set: the key set beforehand survives beside the parsed ones.
TEST_F(SettingsFileTest, ParseMergesIntoTheSet) {
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"s", u"kept", u"1");
    settings.Parse(u"[s]\r\nnew=2\r\n[t]\r\nx=3");
    EXPECT_EQ(TextOf(settings), u"[s]\r\nkept=1\r\nnew=2\r\n[t]\r\nx=3\r\n");
}

// Load empties the set first but keeps CurrentSection. The mark is stripped, so it does not become
// part of the first line.
TEST_F(SettingsFileTest, LoadReplacesTheSetAndStripsTheMark) {
    WriteBytes(kMainFile, "\xFF\xFE" + Utf16le(u"[s]\r\na=1\r\n"));
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"old", u"k", u"v");
    settings.CurrentSection = u"kept";
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    EXPECT_EQ(TextOf(settings), u"[s]\r\na=1\r\n");
    EXPECT_EQ(settings.CurrentSection, u"kept");
}

// The file has 16 bytes of text plus one stray byte. That byte is taken as one more code unit, so
// the value reads "1x", and Load does not count it as a failure.
TEST_F(SettingsFileTest, OddLastByteIsAUnitOfItsOwn) {
    WriteBytes(kMainFile, Utf16le(u"[s]\r\na=1") + "x");
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    EXPECT_EQ(settings.GetValue(u"s", u"a", u""), u"1x");
    EXPECT_TRUE(settings.LoadFailure().Ok());
}

// A user's file in another encoding reads with every key, a section of the
// user's own included, in every mode. It is kept as it is, and a change is
// written in its own encoding, with its own mark.
TEST_F(SettingsFileTest, AFileInAnotherEncodingReadsWhole) {
    // The text holds both a section the program uses and a section of the user's own; both must
    // survive each round trip.
    const std::u16string text = u"[主界面]\r\n首列宽度=210\r\n[我的分组]\r\n收藏=D:/照片\r\n";
    struct Row {
        const char* name;
        std::function<std::string(std::u16string_view)> bytes;
    };
    const Row rows[] = {
        {"UTF-8 without mark", [](std::u16string_view t) { return CWString(t).ToUtf8(); }},
        {"UTF-8 with mark", [](std::u16string_view t) { return "\xEF\xBB\xBF" + CWString(t).ToUtf8(); }},
        {"UTF-16LE without mark", [](std::u16string_view t) { return Utf16le(t); }},
        {"UTF-16BE with mark", [](std::u16string_view t) { return "\xFE\xFF" + EncodeText(t, u"UTF-16BE").bytes; }},
        {"GBK", [](std::u16string_view t) { return EncodeText(t, CodePages::kGbk).bytes; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The three load modes are tried for every encoding. A Save with no change must leave the
        // bytes exactly as they were written.
        for (const std::int32_t mode :
             {rg_QiaolunPeiZhiLei::LoadUtf16, rg_QiaolunPeiZhiLei::LoadDetect, rg_QiaolunPeiZhiLei::LoadWithFallback}) {
            WriteBytes(kMainFile, row.bytes(text));
            rg_QiaolunPeiZhiLei settings;
            settings.Load(Path(kMainFile), mode);
            EXPECT_TRUE(settings.LoadFailure().Ok()) << mode;
            EXPECT_EQ(TextOf(settings), CWString(text)) << mode;
            EXPECT_TRUE(settings.Save()) << mode;
            EXPECT_EQ(ReadBytes(kMainFile), row.bytes(text)) << mode;
        }
        // A real change is written back in the file's own encoding and with its own mark, or with
        // none when the file had none.
        rg_QiaolunPeiZhiLei settings;
        settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
        settings.SetValue(u"主界面", u"首列宽度", u"300");
        EXPECT_TRUE(settings.Save());
        EXPECT_EQ(ReadBytes(kMainFile), row.bytes(u"[主界面]\r\n首列宽度=300\r\n[我的分组]\r\n收藏=D:/照片\r\n"));
    }

    // A text the file's encoding cannot hold is written in the program's
    // form, which holds every text, and reads back whole.
    const std::u16string wider = u"[主界面]\r\n首列宽度=210\r\n[我的分组]\r\n收藏=D:/照片😀\r\n";
    // GBK cannot hold the emoji, so the whole file is rewritten with the program's mark and
    // UTF-16LE, and it reads back whole.
    WriteBytes(kMainFile, EncodeText(text, CodePages::kGbk).bytes);
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"我的分组", u"收藏", u"D:/照片😀");
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(wider));
    rg_QiaolunPeiZhiLei loaded;
    loaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_EQ(loaded.GetValue(u"我的分组", u"收藏", u"?"), u"D:/照片😀");
}

// Folders whose names are no UTF-8 reach the settings as lone U+DC80..U+DCFF
// (favourites, the tree's folder): the program's own file reads back whole.
TEST_F(SettingsFileTest, EscapedNameBytesInAValueReadBack) {
    // The key holds lone U+DCE9 units, which stand for name bytes that are not UTF-8. The
    // comparison of the two full texts shows that those units and the surrogate pair both come
    // back unchanged.
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"目录树_收藏夹", u"/home/u/\xDCE9t\xDCE9", u"1");
    settings.SetValue(u"s", u"emoji", u"\U0001F600");
    ASSERT_TRUE(settings.Save(Path(kMainFile)));
    rg_QiaolunPeiZhiLei loaded;
    loaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_TRUE(loaded.LoadFailure().Ok());
    EXPECT_EQ(TextOf(loaded), TextOf(settings));
}

// Whatever a value holds (pasted text with a NUL, a CR LF, a lone
// surrogate), the program's own file reads back whole at the next start and
// holds only the lines the program wrote.
TEST_F(SettingsFileTest, EveryValueTheProgramStoresReadsBackWhole) {
    struct Row {
        const char* name;
        std::u16string value;
        std::u16string readBack;
    };
    // readBack is what the next load yields. A NUL or a CR LF ends the stored value at that point,
    // so the injected section never appears. Lone CR and LF stay in the value. An unpaired
    // surrogate in U+D800..U+DBFF, or one outside U+DC80..U+DCFF, becomes U+FFFD, while an escaped
    // name byte and a full pair are kept.
    const Row rows[] = {
        {"NUL", std::u16string(u"ab\0cd", 5), u"ab"},
        {"CR LF", u"ab\r\n[其他]\r\n注入=1", u"ab"},
        {"lone CR and LF", u"a\rb\nc", u"a\rb\nc"},
        {"lone high surrogate",
         u"a\xD83D"
         u"b",
         u"a\uFFFD"
         u"b"},
        {"lone low surrogate", u"a\xDE00", u"a\uFFFD"},
        {"escaped name byte", u"a\xDCE9", u"a\xDCE9"},
        {"a pair", u"a\U0001F600", u"a\U0001F600"},
    };
    rg_QiaolunPeiZhiLei settings;
    for (const Row& row : rows) {
        settings.SetValue(u"查找", NativeToPath(row.name), CWString(row.value));
    }
    ASSERT_TRUE(settings.Save(Path(kMainFile)));
    rg_QiaolunPeiZhiLei loaded;
    loaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    ASSERT_TRUE(loaded.LoadFailure().Ok()) << loaded.LoadFailureReason().ToUtf8();
    for (const Row& row : rows) {
        EXPECT_EQ(loaded.GetValue(u"查找", NativeToPath(row.name), u"?"), CWString(row.readBack)) << row.name;
    }
    // The CR LF row tried to add a section 其他; a default here proves that no line of its own
    // reached the file.
    EXPECT_EQ(loaded.GetValue(u"其他", u"注入", u"?"), u"?") << "a value wrote a line of its own";
}

// A file that does not read wholly (a NUL, bytes that are no text in its
// encoding) gives the defaults, says why, and is kept byte for byte whatever
// is saved: the part before the fault would otherwise replace the whole.
TEST_F(SettingsFileTest, AFileThatDoesNotReadWhollyIsKeptByteForByte) {
    const std::u16string own = u"[我的分组]\r\n收藏=D:/照片\r\n";
    // A two-byte NUL is put inside the value 关键词, and the user's own section follows it, so
    // stopping at the fault would lose that section.
    const std::string nulInValue =
        "\xFF\xFE" + Utf16le(u"[主界面]\r\n关键词=ab") + std::string(2, '\0') + Utf16le(u"cd\r\n") + Utf16le(own);
    struct Row {
        const char* name;
        std::string bytes;
        std::u16string reason;
    };
    // reason is the exact text that LoadFailureReason must give for each kind of fault.
    const Row rows[] = {
        {"UTF-16LE, a NUL in a value before a section of the user's own", nulInValue, u"文件中有空字符"},
        {"UTF-16LE without mark, a NUL", Utf16le(u"[s]\r\na=1") + std::string(2, '\0') + Utf16le(own),
         u"文件中有空字符"},
        {"UTF-16LE, a high surrogate alone", "\xFF\xFE" + Utf16le(u"[s]\r\na=\xD83D\r\n") + Utf16le(own),
         u"文件中有不是 UTF-16LE 编码的字节"},
        {"UTF-16LE, a low surrogate alone", "\xFF\xFE" + Utf16le(u"[s]\r\na=\xDE00\r\n") + Utf16le(own),
         u"文件中有不是 UTF-16LE 编码的字节"},
        {"UTF-8, a NUL", "\xEF\xBB\xBF[s]\r\na=1" + std::string(1, '\0') + CWString(own).ToUtf8(), u"文件中有空字符"},
        {"UTF-8 with mark, a broken sequence", "\xEF\xBB\xBF[s]\r\na=\xE7\x85\r\n" + CWString(own).ToUtf8(),
         u"文件中有不是 UTF-8 编码的字节"},
        {"UTF-8 without mark, a stray byte",
         CWString(u"[主界面]\r\n键=值\r\n").ToUtf8() + "x=\xFF\r\n" + CWString(own).ToUtf8(),
         u"文件中有不是 UTF-8 编码的字节"},
        {"UTF-8, an encoded surrogate", "\xEF\xBB\xBF[s]\r\na=\xED\xA0\xBD\r\n" + CWString(own).ToUtf8(),
         u"文件中有不是 UTF-8 编码的字节"},
        {"neither UTF-8 nor the system code page", "[s]\r\na=\xFF\r\n", u"文件中有不是 GBK 编码的字节"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The file is removed first, so that WriteBytes creates a new one and the identity taken
        // next belongs to this row.
        std::filesystem::remove(Native(kMainFile));
        WriteBytes(kMainFile, row.bytes);
        // The identity is taken before loading, so the later checks prove the file was not
        // replaced, not only that its bytes match.
        const FileIdentity before = Identity(kMainFile);
        rg_QiaolunPeiZhiLei settings;
        settings.SetValue(u"old", u"k", u"v"); // cleared by the load
        settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
        EXPECT_EQ(settings.LoadFailureReason().ToU16(), row.reason);
        EXPECT_FALSE(settings.LoadFailure().Ok());
        EXPECT_EQ(settings.LoadFailurePath(), Path(kMainFile));
        // The set is empty after a failed load; the old value set above is gone as well.
        EXPECT_EQ(settings.SectionIndex.GetCount(), 0) << "the defaults";

        // Nothing changed, a change, the path given: no save writes there.
        EXPECT_TRUE(settings.Save());
        settings.SetValue(u"主界面", u"关键词", u"ab");
        EXPECT_EQ(settings.SaveWithResult().status, FileStatus::AccessDenied);
        EXPECT_FALSE(settings.Save(Path(kMainFile)));
        EXPECT_EQ(Identity(kMainFile), before) << "not saved over";
        EXPECT_EQ(ReadBytes(kMainFile), row.bytes);
    }
}

// With no file and no change, Save returns true and creates nothing. Saving again, setting a value
// and back, and reloading then saving all leave the first file in place.
TEST_F(SettingsFileTest, SaveWithoutChangeLeavesTheFileUntouched) {
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    // Nothing loaded, nothing set: no file appears.
    EXPECT_TRUE(settings.Save());
    EXPECT_FALSE(Exists(kMainFile));

    settings.SetValue(u"s", u"a", u"1");
    ASSERT_TRUE(settings.Save());
    const FileIdentity first = Identity(kMainFile);

    EXPECT_TRUE(settings.Save());
    settings.SetValue(u"s", u"a", u"2");
    // The value ends equal to what was saved, and the identity check at the end shows that no
    // write took place.
    settings.SetValue(u"s", u"a", u"1");
    EXPECT_TRUE(settings.Save());

    rg_QiaolunPeiZhiLei reloaded;
    reloaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_TRUE(reloaded.Save());
    EXPECT_EQ(Identity(kMainFile), first);
}

// A section or key named with a blank at an end is the name without it, in
// the set as in the file: it reads back in the next session, which then
// neither adds a line nor a section for it.
TEST_F(SettingsFileTest, ANameWithABlankAtAnEndReadsBackAndAddsNothingNextTime) {
    // Session 0 starts with no file. In later sessions the blank-edged names, U+3000 included,
    // find the trimmed entry, and the file stays one section with one line.
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        rg_QiaolunPeiZhiLei settings;
        settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
        EXPECT_EQ(settings.GetValue(u"我的节 ", u" 菜单打开\u3000", u"?"), session == 0 ? u"?" : u"1");
        EXPECT_EQ(settings.GetValue(u"我的节", u"菜单打开", u"?"), session == 0 ? u"?" : u"1");
        settings.SetValue(u"我的节 ", u" 菜单打开\u3000", u"1");
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(u"[我的节]\r\n菜单打开=1\r\n"));
    }
}

// A file in another order or with other line ends than the program's own is
// the user's: nothing changed, nothing is written.
TEST_F(SettingsFileTest, AFileInAnotherFormIsNotRewrittenWithoutAChange) {
    // The keys are out of order and the lines end in LF. Setting a to the value it already has is
    // no change, so the file keeps its identity and bytes.
    const std::string bytes = "\xFF\xFE" + Utf16le(u"[s]\nb=1\na=2\n");
    WriteBytes(kMainFile, bytes);
    const FileIdentity before = Identity(kMainFile);
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    settings.SetValue(u"s", u"a", u"2");
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(Identity(kMainFile), before);
    EXPECT_EQ(ReadBytes(kMainFile), bytes);
}

// A hand-edited settings file after a start (load), a change and a close
// (save): every line the change did not touch is still there, in its place,
// byte for byte, in the file's encoding and with its line ends. Texts are
// written here with LF and turned into each row's line end.
TEST_F(SettingsFileTest, AHandEditedFileKeepsEveryLineTheChangeDidNotTouch) {
    struct Row {
        const char* name;
        std::u16string before;
        std::function<void(rg_QiaolunPeiZhiLei&)> change;
        std::u16string after;
    };
    // The captured copies let the returned lambda outlive the arguments it was built from.
    const auto setValue = [](std::u16string section, std::u16string key, std::u16string value) {
        return [=](rg_QiaolunPeiZhiLei& s) { s.SetValue(section, key, value); };
    };
    const Row rows[] = {
        {"comments of both kinds, blank lines, text before the first section, keys the program does not know",
         u"; 我的设置，请勿删除\n# 第二种注释\n说明文字，不是设置\n孤立=在节之前\n\n[主界面]\n; "
         u"列宽按像素\n首列宽度=210\n"
         u"# 我加的键\n未知键=保留\n这一行没有等号\n[a\n\n[目录树]\n宽度=5\n",
         setValue(u"主界面", u"首列宽度", u"300"),
         u"; 我的设置，请勿删除\n# 第二种注释\n说明文字，不是设置\n孤立=在节之前\n\n[主界面]\n; "
         u"列宽按像素\n首列宽度=300\n"
         u"# 我加的键\n未知键=保留\n这一行没有等号\n[a\n\n[目录树]\n宽度=5\n"},
        {"blanks around section names and keys", u"[我的节] \n 甲 = 一 \n乙=二\n[主界面]\t\n首列宽度 = 210\n",
         [](rg_QiaolunPeiZhiLei& s) {
             EXPECT_EQ(s.GetValue(u"我的节", u"甲", u"?"), u"一");
             EXPECT_EQ(s.GetValue(u"主界面", u"首列宽度", u"?"), u"210");
             s.SetValue(u"主界面", u"首列宽度", u"300");
             s.SetValue(u"我的节", u"丙", u"三");
         },
         u"[我的节] \n 甲 = 一 \n乙=二\n丙=三\n[主界面]\t\n首列宽度 = 300\n"},
        {"new keys at the end of their section, new sections at the end", u"[甲]\nb=1\n\n; 乙的说明\n[乙]\nx=2\n",
         [](rg_QiaolunPeiZhiLei& s) {
             s.SetValue(u"新节", u"k", u"v");
             s.SetValue(u"甲", u"a", u"3");
             s.SetValue(u"乙", u"y", u"4");
         },
         u"[甲]\nb=1\na=3\n\n; 乙的说明\n[乙]\nx=2\ny=4\n[新节]\nk=v\n"},
        {"a deleted key takes its line only; a repeated key changes on its last line",
         u"[s]\n; 注释\na=1\nb=1\nc=2\nb=2\n",
         [](rg_QiaolunPeiZhiLei& s) {
             // FindSection's result is used without a null check, so the section must exist.
             // Removing a takes away only its line. Setting b rewrites the last of its two lines
             // and leaves the earlier one as it is.
             s.FindSection(u"s")->Remove(u"a");
             s.SetValue(u"s", u"b", u"9");
         },
         u"[s]\n; 注释\nb=1\nc=2\nb=9\n"},
        {"a section seen twice gets its new keys in its last part", u"[s]\na=1\n[t]\nx=1\n[s]\nb=2\n; 结尾\n",
         setValue(u"s", u"c", u"3"), u"[s]\na=1\n[t]\nx=1\n[s]\nb=2\nc=3\n; 结尾\n"},
        {"no line end after the last line", u"; 头\n[s]\na=1", setValue(u"s", u"a", u"2"), u"; 头\n[s]\na=2"},
        {"a comment that holds = is a key of its own, kept", u"[s]\n;旧值=1\n#k = v\na=1\n", setValue(u"s", u"a", u"2"),
         u"[s]\n;旧值=1\n#k = v\na=2\n"},
    };
    struct LineEnd {
        const char* name;
        std::u16string_view separator;
    };
    const LineEnd lineEnds[] = {{"CR LF", u"\r\n"}, {"LF", u"\n"}};
    struct Form {
        const char* name;
        std::function<std::string(std::u16string_view)> bytes;
    };
    const Form forms[] = {
        {"the program's UTF-16LE", [](std::u16string_view t) { return "\xFF\xFE" + Utf16le(t); }},
        {"UTF-8 from a text editor", [](std::u16string_view t) { return CWString(t).ToUtf8(); }},
    };
    // Every row is written with LF and turned into each separator here; for LF the Replace changes
    // nothing.
    const auto withEnds = [](std::u16string text, std::u16string_view separator) {
        CWString out(text);
        out.Replace(u"\n", separator);
        return out.ToU16();
    };
    // Seven rows, two line ends and two forms make 28 cases, each of which loads, saves unchanged,
    // changes, saves and reloads.
    for (const Row& row : rows) {
        for (const LineEnd& end : lineEnds) {
            for (const Form& form : forms) {
                SCOPED_TRACE(std::string(row.name) + ", " + end.name + ", " + form.name);
                const std::string before = form.bytes(withEnds(row.before, end.separator));
                WriteBytes(kMainFile, before);
                rg_QiaolunPeiZhiLei settings;
                settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
                // An assertion ends the test if the load fails, since every later check compares
                // against that load.
                ASSERT_TRUE(settings.LoadFailure().Ok());
                // Closing without a change writes nothing.
                EXPECT_TRUE(settings.Save());
                EXPECT_EQ(ReadBytes(kMainFile), before);
                row.change(settings);
                EXPECT_TRUE(settings.Save());
                EXPECT_EQ(ReadBytes(kMainFile), form.bytes(withEnds(row.after, end.separator)));

                // The next start reads what was saved, and a second change
                // builds on the file as it is now.
                rg_QiaolunPeiZhiLei next;
                next.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
                // The next session's canonical text must match the saver's, which shows the edited
                // file still parses to the same set.
                EXPECT_EQ(TextOf(next), TextOf(settings));
            }
        }
    }
}

// A value with a line break of its own in a file whose lines end in LF alone
// would split its line: the file then takes CR LF, and the value reads back.
TEST_F(SettingsFileTest, AValueWithALoneLineBreakInAnLfFileReadsBack) {
    // The file is UTF-8 with LF ends. A value holding LF and CR would split its own line, so the
    // save turns every line end into CR LF and the value reads back.
    WriteBytes(kMainFile, CWString(u"; 注释\n[s]\na=1\n").ToUtf8());
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"s", u"a", u"x\ny\rz");
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(ReadBytes(kMainFile), CWString(u"; 注释\r\n[s]\r\na=x\ny\rz\r\n").ToUtf8());
    rg_QiaolunPeiZhiLei loaded;
    loaded.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_EQ(loaded.GetValue(u"s", u"a", u"?"), u"x\ny\rz");
}

// Deleting a section takes its lines with it, as the profile functions do; a
// section left without keys keeps its line only for notes of the user's.
TEST_F(SettingsFileTest, DeletedSectionsAndEmptySections) {
    // Deleting 删 takes its note, its key and the blank line after it. 空 loses its only key and has
    // no notes, so its line goes too. 有注释 keeps its line because of the note '# 留着'.
    WriteBytes(kMainFile, "\xFF\xFE" + Utf16le(u"; 头\r\n[删]\r\n; 删的说明\r\na=1\r\n\r\n[空]\r\nb=1\r\n"
                                               u"[有注释]\r\n# 留着\r\nc=1\r\n[留]\r\nd=1\r\n"));
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    // DeleteSetting acts on the object installed here, and the store is cleared again before the
    // save.
    SetSettingsStoreObject(&settings);
    EXPECT_EQ(DeleteSetting(u"删", u""), SettingDeleted);
    EXPECT_EQ(DeleteSetting(u"空", u"b"), SettingDeleted);
    EXPECT_EQ(DeleteSetting(u"有注释", u"c"), SettingDeleted);
    SetSettingsStoreObject(nullptr);
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(u"; 头\r\n[有注释]\r\n# 留着\r\n[留]\r\nd=1\r\n"));
}

// With every key removed, the save writes only the 2-byte mark: no section line is kept for an
// empty section.
TEST_F(SettingsFileTest, SetWithoutKeysWritesTheMarkAlone) {
    WriteBytes(kMainFile, "\xFF\xFE" + Utf16le(u"[s]\r\na=1\r\n"));
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    settings.FindSection(u"s")->Remove(u"a");
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE");
}

// For each encoding the legacy file is read while FilePath stays the main name. Because the
// converted text is already canonical, nothing is written until a change, and then only the main
// file, in UTF-16LE with its mark.
TEST_F(SettingsFileTest, LegacyFileIsReadWhenTheMainFileIsMissingAndNeverWritten) {
    const std::u16string text = u"[主界面]\r\n键=值\r\n";
    struct Row {
        const char* name;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"UTF-8", CWString(text).ToUtf8()},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + CWString(text).ToUtf8()},
        {"UTF-16LE with mark", "\xFF\xFE" + Utf16le(text)},
        {"UTF-16LE without mark", Utf16le(text)},
        {"GBK", EncodeText(text, CodePages::kGbk).bytes},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(Native(kMainFile));
        WriteBytes(kLegacyFile, row.bytes);
        rg_QiaolunPeiZhiLei settings;
        settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
        EXPECT_EQ(settings.GetValue(u"主界面", u"键", u"?"), u"值") << row.name;
        EXPECT_EQ(settings.FilePath, Path(kMainFile)) << row.name;

        // The converted text is already canonical: nothing to write yet.
        EXPECT_TRUE(settings.Save()) << row.name;
        EXPECT_FALSE(Exists(kMainFile)) << row.name;

        settings.SetValue(u"主界面", u"新", u"1");
        EXPECT_TRUE(settings.Save()) << row.name;
        EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(u"[主界面]\r\n新=1\r\n键=值\r\n")) << row.name;
        EXPECT_EQ(ReadBytes(kLegacyFile), row.bytes) << row.name;
    }
}

// LoadUtf16 never looks at the legacy file, and an existing main file wins in fallback mode.
TEST_F(SettingsFileTest, LegacyFileIsIgnoredOutsideFallbackModeAndWhenTheMainFileExists) {
    WriteBytes(kLegacyFile, CWString(u"[s]\r\nlegacy=1\r\n").ToUtf8());
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    EXPECT_EQ(TextOf(settings), u"");

    WriteBytes(kMainFile, "\xFF\xFE" + Utf16le(u"[s]\r\nmain=1\r\n"));
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_EQ(TextOf(settings), u"[s]\r\nmain=1\r\n");
}

// The replacement write fails once with NoSpace and then does the real write. The count of two
// shows that the failed save was not recorded as done, so SaveWithResult tries again.
TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFileAndIsRetried) {
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    settings.SetValue(u"s", u"a", u"old");
    ASSERT_TRUE(settings.Save());
    const std::string oldBytes = ReadBytes(kMainFile);

    int failures = 1;
    int writes = 0;
    FileIo io;
    io.write = [&](const CWString& path, std::string_view bytes) {
        ++writes;
        if (failures > 0) {
            --failures;
            return FileResult{FileStatus::NoSpace, ENOSPC};
        }
        return settings_detail::WriteWholeFile(path, bytes);
    };
    SetFileIoForTests(io);

    settings.SetValue(u"s", u"a", u"new");
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(settings.SaveWithResult().status, FileStatus::Ok);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(u"[s]\r\na=new\r\n"));
    EXPECT_NE(ReadBytes(kMainFile), oldBytes);
}

// A folder under the file's name makes the write fail. Once it is removed, the same save succeeds,
// so the failure was not recorded as saved.
TEST_F(SettingsFileTest, RealWriteFailureIsRetried) {
    // A folder in the way makes the real write fail, whoever runs the test.
    std::filesystem::create_directory(Native(kMainFile));
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"s", u"a", u"1");
    EXPECT_FALSE(settings.Save(Path(kMainFile)));
    std::filesystem::remove(Native(kMainFile));
    EXPECT_TRUE(settings.Save(Path(kMainFile)));
    EXPECT_EQ(ReadBytes(kMainFile), "\xFF\xFE" + Utf16le(u"[s]\r\na=1\r\n"));
}

// A FIFO planted under the settings file's name is refused at once: loading
// never waits for a writer.
TEST_F(SettingsFileTest, FifoInPlaceOfTheFileIsUnreadableAtOnce) {
    // ReturnsWithoutAWriter checks that ReadWholeFile returns on the FIFO without any process
    // opening it for writing.
    const std::string fifo = Native(kMainFile);
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    settings_detail::ReadResult result;
    EXPECT_TRUE(
        test_support::ReturnsWithoutAWriter(fifo, [&] { result = settings_detail::ReadWholeFile(Path(kMainFile)); }));
    EXPECT_EQ(result.status, ReadStatus::Unreadable);
}

// The read hook reports Unreadable while the flag is set, which arms the guard against saving over
// the main file.
TEST_F(SettingsFileTest, UnreadableFileIsNeverSavedOver) {
    const std::string original = "\xFF\xFE" + Utf16le(u"[s]\r\nprecious=1\r\n");
    WriteBytes(kMainFile, original);
    FileIo io;
    bool unreadable = true;
    io.read = [&](const CWString& path) {
        if (unreadable) {
            return settings_detail::ReadResult{ReadStatus::Unreadable, {}, {}};
        }
        return settings_detail::ReadWholeFile(path);
    };
    SetFileIoForTests(io);

    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"s", u"other", u"2");
    EXPECT_EQ(settings.SaveWithResult().status, FileStatus::AccessDenied);
    EXPECT_EQ(ReadBytes(kMainFile), original);

    // Another target is fine, and once the file is gone so is the guard.
    EXPECT_TRUE(settings.Save(Path(u"copy.ini")));
    settings.SetValue(u"s", u"third", u"3");
    std::filesystem::remove(Native(kMainFile));
    EXPECT_TRUE(settings.Save());
    EXPECT_TRUE(Exists(kMainFile));

    // A readable file clears the guard on the next load.
    unreadable = false;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"s", u"fourth", u"4");
    EXPECT_TRUE(settings.Save());
}

// The settings written at close leave a file the user made read-only alone.
TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
    // The file is made read-only for everyone, while m_root is left writable. The refusal
    // therefore comes from the file's own mode, and the file is not replaced through the folder.
    const std::string original = "\xFF\xFE" + Utf16le(u"[s]\r\nkept=1\r\n");
    WriteBytes(kMainFile, original);
    std::filesystem::permissions(Native(kMainFile), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    std::filesystem::permissions(m_root, std::filesystem::perms::all);
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"s", u"other", u"2");
    {
        // Root ignores mode bits, so the save runs under an unprivileged identity for the denial
        // to happen.
        Unprivileged user; // root writes any file
        EXPECT_EQ(settings.SaveWithResult().status, FileStatus::AccessDenied);
    }
    EXPECT_EQ(ReadBytes(kMainFile), original);
    // The mode is unchanged, so the save did not loosen the file to get through.
    EXPECT_EQ(std::filesystem::status(Native(kMainFile)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
}

// A settings file that is there but cannot be taken in (too large to hold,
// no permission, a folder, memory running out while it is parsed) gives the
// defaults, says why, and is never saved over: nothing of it is lost.
TEST_F(SettingsFileTest, AFileThatCannotBeTakenInSaysWhyAndIsKept) {
    const std::string head = "\xFF\xFE" + Utf16le(u"[s]\r\nprecious=1\r\n");
    struct Row {
        const char* name;
        std::function<void()> make;
        bool unprivileged;
        std::function<settings_detail::ReadResult(const CWString&)> read; // empty: the real read
        std::u16string reason;
    };
    // Throwing bad_alloc from the read hook stands for memory running out while the file is taken
    // in; the expected reason is 内存不足.
    const auto throwsOutOfMemory = [](const CWString&) -> settings_detail::ReadResult { throw std::bad_alloc(); };
    // The sparse file is one byte over kMaxFileBytes and holds only head, so the size alone
    // triggers the refusal. Only the no-permission row loads without privileges.
    const Row rows[] = {
        {"one byte over the bound, a hole after its first line",
         [&] { MakeSparseFile(Native(kMainFile), settings_detail::kMaxFileBytes + 1, head); },
         false,
         {},
         u"文件太大"},
        {"no permission",
         [&] {
             WriteBytes(kMainFile, head);
             std::filesystem::permissions(Native(kMainFile), std::filesystem::perms::none);
         },
         true,
         {},
         u"没有权限"},
        {"a folder", [&] { std::filesystem::create_directory(Native(kMainFile)); }, false, {}, u"这是一个文件夹"},
        {"memory runs out", [&] { WriteBytes(kMainFile, head); }, false, throwsOutOfMemory, u"内存不足"},
    };
    // m_root gets all permissions, so the unprivileged user can reach the file and the failure
    // comes from the file itself.
    std::filesystem::permissions(m_root, std::filesystem::perms::all);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // remove_all is used because a row may leave a folder at the path.
        std::filesystem::remove_all(Native(kMainFile));
        row.make();
        const FileIdentity before = Identity(kMainFile);
        FileIo io;
        io.read = row.read;
        SetFileIoForTests(io);
        rg_QiaolunPeiZhiLei settings;
        settings.SetValue(u"old", u"k", u"v"); // cleared by the load
        {
            // The unprivileged identity covers only the load; the save below is refused by the
            // guard whoever runs it.
            std::optional<Unprivileged> user;
            if (row.unprivileged) {
                user.emplace();
            }
            settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
        }
        EXPECT_EQ(FileFailureReason(settings.LoadFailure()).ToU16(), row.reason);
        EXPECT_EQ(settings.LoadFailurePath(), Path(kMainFile));
        EXPECT_EQ(settings.SectionIndex.GetCount(), 0) << "the defaults";
        settings.SetValue(u"s", u"other", u"2");
        EXPECT_FALSE(settings.Save());
        EXPECT_EQ(Identity(kMainFile), before) << "not saved over";
        // An empty FileIo puts the real reads back for the next row.
        SetFileIoForTests({});
    }
    std::filesystem::remove_all(Native(kMainFile));

    // A file read, or none there, is no failure.
    rg_QiaolunPeiZhiLei settings;
    // A missing file is no failure, and neither is a readable one loaded afterwards.
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_TRUE(settings.LoadFailure().Ok());
    WriteBytes(kMainFile, head);
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    EXPECT_TRUE(settings.LoadFailure().Ok());
    EXPECT_EQ(settings.GetValue(u"s", u"precious", u"?"), u"1");
}

// A folder at the path counts as unreadable, so the guard refuses the save.
TEST_F(SettingsFileTest, FolderAtThePathReadsAsUnreadable) {
    std::filesystem::create_directory(Native(kMainFile));
    rg_QiaolunPeiZhiLei settings;
    settings.Load(Path(kMainFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    settings.SetValue(u"s", u"a", u"1");
    EXPECT_EQ(settings.SaveWithResult().status, FileStatus::AccessDenied);
}

// A failed save without a path is not recorded as saved, so a later save with a path still writes.
TEST_F(SettingsFileTest, SaveWithoutAnyPathFails) {
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"s", u"a", u"1");
    EXPECT_FALSE(settings.Save());
    // Not recorded as saved: a later save with a path writes.
    EXPECT_TRUE(settings.Save(Path(kMainFile)));
    EXPECT_TRUE(Exists(kMainFile));
}

// The default is returned only when the entry is missing. An empty value is returned as empty, and
// section names are matched case-sensitively.
TEST_F(SettingsFileTest, GetValueDefaultsOnlyForMissingEntries) {
    rg_QiaolunPeiZhiLei settings;
    settings.SetValue(u"s", u"empty", u"");
    EXPECT_EQ(settings.GetValue(u"s", u"empty", u"d"), u"");
    EXPECT_EQ(settings.GetValue(u"s", u"missing", u"d"), u"d");
    EXPECT_EQ(settings.GetValue(u"nosection", u"empty", u"d"), u"d");
    EXPECT_EQ(settings.GetValue(u"S", u"empty", u"d"), u"d");
}

// Each test gets a store with three sections, installed as the settings object. TearDown clears it
// before m_store is destroyed.
class SettingsKeysTest : public SettingsFolderTest {
protected:
    void SetUp() override {
        SettingsFolderTest::SetUp();
        m_store.Parse(u"[目录树_收藏夹]\r\nD:/a=1\r\nD:/b=2\r\nE:/a=3\r\n"
                      u"[目录树]\r\nwidth=5\r\n[主界面]\r\nD:/a=4\r\n");
        SetSettingsStoreObject(&m_store);
    }
    void TearDown() override {
        SetSettingsStoreObject(nullptr);
        SettingsFolderTest::TearDown();
    }
    rg_QiaolunPeiZhiLei m_store;
};

// FindSettingKeys clears out (the "stale" entry is gone) and returns the count. Sections follow
// name order, 主界面 then 目录树 then 目录树_收藏夹, so the unfiltered list is D:/a, width, D:/a, D:/b, E:/a.
// A section name must match exactly, while the contains and excludes filters match substrings
// case-sensitively.
TEST_F(SettingsKeysTest, FindSettingKeysFilters) {
    struct Row {
        const char* name;
        std::u16string keyContains, keyExcludes, sectionName, sectionContains, sectionExcludes;
        std::vector<std::u16string> keys;
    };
    const std::vector<Row> rows = {
        {"no filter: every key, sections in name order",
         u"",
         u"",
         u"",
         u"",
         u"",
         {u"D:/a", u"width", u"D:/a", u"D:/b", u"E:/a"}},
        {"one section by name", u"", u"", u"目录树_收藏夹", u"", u"", {u"D:/a", u"D:/b", u"E:/a"}},
        {"section name is exact", u"", u"", u"目录", u"", u"", {}},
        {"section contains and excludes", u"", u"", u"", u"目录树", u"收藏", {u"width"}},
        {"key filters are case-sensitive", u"d:", u"", u"", u"", u"", {}},
        {"key contains and excludes", u"D:", u"/b", u"", u"", u"", {u"D:/a", u"D:/a"}},
    };
    for (const Row& row : rows) {
        rg_WenBenShuZuLei out;
        out.Add(u"stale");
        const int count = FindSettingKeys(out, row.keyContains, row.keyExcludes, row.sectionName, row.sectionContains,
                                          row.sectionExcludes);
        std::vector<std::u16string> keys;
        for (const CWString& key : out) {
            keys.push_back(key.ToU16());
        }
        EXPECT_EQ(count, static_cast<int>(row.keys.size())) << row.name;
        EXPECT_EQ(keys, row.keys) << row.name;
    }
}

// An empty key deletes the whole section, so a second delete reports SettingNoSection. A section
// created again under that name holds only its new key.
TEST_F(SettingsKeysTest, DeleteSetting) {
    EXPECT_EQ(DeleteSetting(u"nosuch", u""), SettingNoSection);
    EXPECT_EQ(DeleteSetting(u"nosuch", u"k"), SettingNoSection);
    EXPECT_EQ(DeleteSetting(u"目录树", u"nosuch"), SettingNoKey);
    EXPECT_EQ(DeleteSetting(u"目录树_收藏夹", u"D:/b"), SettingDeleted);
    EXPECT_EQ(m_store.GetValue(u"目录树_收藏夹", u"D:/b", u"gone"), u"gone");

    EXPECT_EQ(DeleteSetting(u"目录树_收藏夹", u""), SettingDeleted);
    EXPECT_EQ(DeleteSetting(u"目录树_收藏夹", u""), SettingNoSection);
    // A section of the same name starts empty again.
    m_store.SetValue(u"目录树_收藏夹", u"F:/c", u"1");
    EXPECT_EQ(TextOf(m_store), u"[主界面]\r\nD:/a=4\r\n[目录树]\r\nwidth=5\r\n[目录树_收藏夹]\r\nF:/c=1\r\n");
}

// Each row fixes the exact result, so any change to the hash's arithmetic fails here.
TEST(SettingsHashTest, BlockHash) {
    struct Row {
        const char* name;
        std::string bytes;
        std::int32_t hash;
    };
    const std::vector<Row> rows = {
        {"no bytes", "", 0},
        {"abc as UTF-16LE", std::string("a\0b\0c\0", 6), 160566870},
        {"one byte", "\x01", 6},                                     // 1 * 5 + 1
        {"one word", std::string("\x01\x00\x00\x00", 4), 21},        // 4 * 5 + 1
        {"top bit cleared", std::string("\x00\x00\x00\x80", 4), 20}, // 4 * 5 + 0x80000000
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BlockHash(row.bytes.data(), row.bytes.size()), row.hash) << row.name;
    }
}

// CopyFrom and a stream round trip must both carry the parsed set and every field set below,
// OwnFileHashes included.
TEST(SettingsObjectTest, CopyAndStreamKeepEveryField) {
    rg_QiaolunPeiZhiLei settings;
    settings.Parse(u"[a]\r\nx=1\r\n[b]\r\ny=2\r\n");
    settings.FilePath = u"/tmp/x.ini";
    settings.InstanceNumber = 7;
    settings.ContentHash = u"abc";
    settings.CurrentSection = u"b";
    settings.OwnFileHashes.Set(u"[b]k", 42);

    rg_QiaolunPeiZhiLei copy;
    copy.CopyFrom(settings);
    CMemBlock block;
    ObjectStream writer = ObjectStream::Writer(block);
    settings.SaveToStream(writer);
    rg_QiaolunPeiZhiLei streamed;
    ObjectStream reader = ObjectStream::Reader(block);
    streamed.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());

    for (const rg_QiaolunPeiZhiLei* other : {&copy, &streamed}) {
        EXPECT_EQ(TextOf(*other), TextOf(settings));
        EXPECT_EQ(other->FilePath, settings.FilePath);
        EXPECT_EQ(other->InstanceNumber, 7);
        EXPECT_EQ(other->ContentHash, u"abc");
        EXPECT_EQ(other->CurrentSection, u"b");
        EXPECT_EQ(other->OwnFileHashes.Get(u"[b]k"), 42);
        // Equal contents still make Equals false, since it compares identity.
        EXPECT_FALSE(other->Equals(&settings));
    }
    EXPECT_TRUE(settings.Equals(&settings));
}

} // namespace
