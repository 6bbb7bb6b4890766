#include "core/rg_QiaolunPeiZhiLei.h"
#include "tests/core/SettingsTestFolder.h"
#include "tests/support/PrintTo.h"

#include "base/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using settings_detail::FileIo;
using settings_detail::SetFileIoForTests;

class SettingsTypedTest : public SettingsFolderTest {
protected:
    void SetUp() override {
        SettingsFolderTest::SetUp();
        LoadInTheSection(m_settings);
        // Every own-file write is counted and then really made.
        FileIo io;
        io.write = [this](const CWString& path, std::string_view bytes) {
            ++m_writes;
            if (m_failWrites > 0) {
                --m_failWrites;
                return FileResult{FileStatus::NoSpace, ENOSPC};
            }
            return settings_detail::WriteWholeFile(path, bytes);
        };
        SetFileIoForTests(io);
    }
    std::u16string OwnFile(const std::u16string& name) const { return u"ini/" + name; }
    // The settings file read as the program reads it, in the section the tests use.
    void LoadInTheSection(rg_QiaolunPeiZhiLei& settings) const {
        settings.Load(Path(u"软件配置.ini"), rg_QiaolunPeiZhiLei::LoadWithFallback);
        settings.CurrentSection = u"文件改名·编号";
    }
    // Files made anew, not cut short, and the program's own writes without
    // waiting for the disk: the file system would flush each one.
    static void WriteFilesAnewWithoutFlushing() {
        SetFileIoForTests({nullptr, [](const CWString& path, std::string_view bytes) {
                               const std::filesystem::path native(path.ToUtf8());
                               std::filesystem::remove(native);
                               std::ofstream out(native, std::ios::binary);
                               out << bytes;
                               return out.good() ? FileResult{} : FileResult{FileStatus::Failed, EIO};
                           }});
    }

    rg_QiaolunPeiZhiLei m_settings;
    int m_writes = 0;
    int m_failWrites = 0;
};

TEST_F(SettingsTypedTest, TextValuesStoreLineBreaksAsMarks) {
    struct Row {
        const char* name;
        std::u16string value;
        std::u16string stored;
        std::u16string readBack;
    };
    const std::vector<Row> rows = {
        {"CR LF becomes the mark", u"a\r\nb\r\n",
         u"a\x1E"
         u"b\x1E",
         u"a\r\nb\r\n"},
        {"lone LF and CR stay raw", u"a\nb\rc", u"a\nb\rc", u"a\nb\rc"},
        {"a stored mark reads as CR LF",
         u"a\x1E"
         u"b",
         u"a\x1E"
         u"b",
         u"a\r\nb"},
        {"plain text", u"plain", u"plain", u"plain"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(m_settings.SetText(u"k", CWString(row.value), false), 1) << row.name;
        EXPECT_EQ(m_settings.GetValue(m_settings.CurrentSection, u"k", u"?"), CWString(row.stored)) << row.name;
        EXPECT_EQ(m_settings.GetText(u"k", u"default"), CWString(row.readBack)) << row.name;
    }
    EXPECT_EQ(m_settings.GetText(u"missing", u"x\x1Ey"), u"x\r\ny");
    EXPECT_EQ(m_writes, 0);
}

TEST_F(SettingsTypedTest, GetInt) {
    struct Row {
        const char* name;
        std::u16string stored;
        std::int32_t expected;
    };
    const std::vector<Row> rows = {
        {"digits then letters", u"12abc", 12},
        {"leading blank", u" 7", 7},
        {"no digits", u"x", 0},
        {"empty", u"", 0},
        {"negative", u"-5", -5},
        {"plus sign", u"+3", 3},
        {"above the range", u"2147483648", INT_MAX},
        {"below the range", u"-99999999999", INT_MIN},
    };
    for (const Row& row : rows) {
        m_settings.SetValue(m_settings.CurrentSection, u"n", CWString(row.stored));
        EXPECT_EQ(m_settings.GetInt(u"n", 99), row.expected) << row.name;
    }
    EXPECT_EQ(m_settings.GetInt(u"missing", -42), -42);
    EXPECT_EQ(m_settings.SetInt(u"n", -5), 1);
    EXPECT_EQ(m_settings.GetValue(m_settings.CurrentSection, u"n", u""), u"-5");
}

TEST_F(SettingsTypedTest, GetBool) {
    struct Row {
        const char* name;
        std::u16string stored;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"true text", u"真", true}, {"false text", u"假", false},  {"english true", u"true", false},
        {"one", u"1", false},       {"with blank", u"真 ", false}, {"empty", u"", false},
    };
    for (const Row& row : rows) {
        m_settings.SetValue(m_settings.CurrentSection, u"b", CWString(row.stored));
        EXPECT_EQ(m_settings.GetBool(u"b", true), row.expected) << row.name;
    }
    EXPECT_TRUE(m_settings.GetBool(u"missing", true));
    EXPECT_FALSE(m_settings.GetBool(u"missing", false));
    m_settings.SetBool(u"b", true);
    EXPECT_EQ(m_settings.GetValue(m_settings.CurrentSection, u"b", u""), u"真");
    m_settings.SetBool(u"b", false);
    EXPECT_EQ(m_settings.GetValue(m_settings.CurrentSection, u"b", u""), u"假");
}

TEST_F(SettingsTypedTest, OwnFileIsWrittenOncePerChange) {
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    EXPECT_EQ(m_settings.SetText(u"随机词组", u"甲\r\n乙", true), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"甲\r\n乙"));
    EXPECT_EQ(m_writes, 1);
    // Own-file values never enter the settings text.
    EXPECT_EQ(m_settings.GetValue(m_settings.CurrentSection, u"随机词组", u"none"), u"none");

    EXPECT_EQ(m_settings.SetText(u"随机词组", u"甲\r\n乙", true), 1);
    EXPECT_EQ(m_writes, 1);

    EXPECT_EQ(m_settings.GetText(u"随机词组", u"default", true), u"甲\r\n乙");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"丙"), 1);
    EXPECT_EQ(m_writes, 2);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"丙"));
}

TEST_F(SettingsTypedTest, EmptyOwnFileValueIsAlwaysWritten) {
    const std::u16string file = OwnFile(u"[文件改名·编号]顺序词组");
    EXPECT_EQ(m_settings.SetOwnFileText(u"顺序词组", u""), 1);
    EXPECT_EQ(m_settings.SetOwnFileText(u"顺序词组", u""), 1);
    EXPECT_EQ(m_writes, 2);
    EXPECT_EQ(ReadBytes(file), "");
    // An existing empty file reads as empty, default or not.
    CWString value;
    m_settings.GetOwnFileText(value, u"顺序词组", u"default");
    EXPECT_EQ(value, u"");
}

TEST_F(SettingsTypedTest, UnchangedDefaultCreatesNoFile) {
    CWString value;
    m_settings.GetOwnFileText(value, u"随机词组", u"默认词");
    EXPECT_EQ(value, u"默认词");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"默认词"), 1);
    EXPECT_EQ(m_writes, 0);
    EXPECT_FALSE(Exists(u"ini"));
    m_settings.GetOwnFileText(value, u"随机词组", u"");
    EXPECT_EQ(value, u"");
}

TEST_F(SettingsTypedTest, ValueWithTheSameBlockHashIsStillWritten) {
    // "abcd" and "bb^d": first word one higher, second five lower.
    const std::u16string first = u"abcd";
    const std::u16string second = u"bb^d";
    ASSERT_EQ(BlockHash(Utf16le(first).data(), 8), BlockHash(Utf16le(second).data(), 8));

    EXPECT_EQ(m_settings.SetOwnFileText(u"k", CWString(first)), 1);
    EXPECT_EQ(m_settings.SetOwnFileText(u"k", CWString(second)), 1);
    EXPECT_EQ(m_writes, 2);
    EXPECT_EQ(ReadBytes(OwnFile(u"[文件改名·编号]k")), Utf16le(second));
    EXPECT_EQ(m_settings.OwnFileHashes.Get(u"[文件改名·编号]k"), BlockHash(Utf16le(second).data(), 8));
}

TEST_F(SettingsTypedTest, FailedOwnFileWriteIsRetried) {
    EXPECT_EQ(m_settings.SetOwnFileText(u"k", u"old"), 1);
    m_failWrites = 1;
    EXPECT_EQ(m_settings.SetOwnFileText(u"k", u"new"), 0);
    EXPECT_EQ(ReadBytes(OwnFile(u"[文件改名·编号]k")), Utf16le(u"old"));
    EXPECT_EQ(m_settings.SetOwnFileText(u"k", u"new"), 1);
    EXPECT_EQ(ReadBytes(OwnFile(u"[文件改名·编号]k")), Utf16le(u"new"));
    // The old value is no longer on disk, so setting it again writes.
    EXPECT_EQ(m_settings.SetOwnFileText(u"k", u"old"), 1);
    EXPECT_EQ(m_writes, 4);
}

// A value set again after another program or the user removed or changed
// its file is written again, so that the next start reads it rather than
// the default or what was left there; a file that still holds it is not
// written. So is a default shown for a missing file, once a file is there.
TEST_F(SettingsTypedTest, AValueSetAgainIsWrittenWhenItsFileNoLongerHoldsIt) {
    const std::u16string value = u"甲\r\n乙";
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    struct Row {
        const char* name;
        bool readFirst; // the value came from its file, else the program wrote it
        std::function<void()> change;
        bool written;
    };
    const auto remove = [&] { std::filesystem::remove(Native(file)); };
    const auto replaceBy = [&](std::string bytes) {
        return [this, &file, bytes] {
            std::filesystem::remove(Native(file));
            WriteBytes(file, bytes);
        };
    };
    const auto rewriteInPlace = [&](std::string bytes) { return [this, &file, bytes] { WriteBytes(file, bytes); }; };
    const Row rows[] = {
        {"removed after a write", false, remove, true},
        {"removed after a read", true, remove, true},
        {"replaced by another list", false, replaceBy(Utf16le(u"丙")), true},
        {"replaced by another list after a read", true, replaceBy(Utf16le(u"丙\r\n丁")), true},
        {"rewritten in place, same size", false, rewriteInPlace(Utf16le(u"甲\r\n丙")), true},
        {"emptied in place", false, rewriteInPlace(""), true},
        {"replaced by bytes no encoding reads", false, replaceBy("\xFF"), true},
        {"replaced by the same list", false, replaceBy(Utf16le(value)), false},
        {"untouched", false, [] {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rg_QiaolunPeiZhiLei settings;
        LoadInTheSection(settings);
        std::filesystem::remove(Native(file));
        if (row.readFirst) {
            std::filesystem::create_directories(Native(u"ini"));
            WriteBytes(file, Utf16le(value));
            EXPECT_EQ(settings.GetText(u"随机词组", u"默认", true), CWString(value));
        } else {
            EXPECT_EQ(settings.SetOwnFileText(u"随机词组", CWString(value)), 1);
        }
        row.change();
        m_writes = 0;
        EXPECT_EQ(settings.SetOwnFileText(u"随机词组", CWString(value)), 1);
        EXPECT_EQ(m_writes, row.written ? 1 : 0);
        EXPECT_EQ(ReadBytes(file), Utf16le(value));
        rg_QiaolunPeiZhiLei next;
        LoadInTheSection(next);
        EXPECT_EQ(next.GetText(u"随机词组", u"默认", true), CWString(value));
    }

    // The default shown for a missing file, confirmed after another program made one.
    std::filesystem::remove(Native(file));
    CWString shown;
    m_settings.GetOwnFileText(shown, u"随机词组", u"默认词");
    WriteBytes(file, Utf16le(u"丙"));
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", shown), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"默认词"));
}

TEST_F(SettingsTypedTest, OwnFileNames) {
    struct Row {
        const char* name;
        std::u16string settingsFile;
        std::u16string section;
        std::u16string key;
        std::u16string fileName; // empty: refused
    };
    const std::vector<Row> rows = {
        {"standard file: no prefix", u"软件配置.ini", u"s", u"k", u"[s]k"},
        {"other file: its main name first", u"工具.ini", u"s", u"k", u"工具[s]k"},
        {"window-position characters are fine", u"软件配置.ini", u"s", u"窗口位置<DPI1>x", u"[s]窗口位置<DPI1>x"},
        {"slash in the key", u"软件配置.ini", u"s", u"../../escape", u""},
        {"slash in the section", u"软件配置.ini", u"a/b", u"k", u""},
        {"NUL in the key", u"软件配置.ini", u"s", std::u16string(u"a\0b", 3), u""},
        {"too long for a file name", u"软件配置.ini", u"s", std::u16string(300, u'x'), u""},
    };
    for (const Row& row : rows) {
        rg_QiaolunPeiZhiLei settings;
        settings.FilePath = Path(row.settingsFile);
        settings.CurrentSection = CWString(row.section);
        EXPECT_EQ(settings.OwnFileName(CWString(row.key)), CWString(row.fileName)) << row.name;
    }
    rg_QiaolunPeiZhiLei settings;
    settings.FilePath = Path(u"工具.ini");
    EXPECT_EQ(settings.OwnFilePath(u"工具[s]k"), Path(u"ini/工具[s]k"));
    // A store without a file keeps its value files in the program folder, not the working folder.
    rg_QiaolunPeiZhiLei unsaved;
    EXPECT_EQ(unsaved.OwnFilePath(u"[s]k"), Path(u"ini/[s]k"));
}

TEST_F(SettingsTypedTest, RefusedOwnFileNamesNeverLeaveTheFolder) {
    std::filesystem::create_directories(Native(u"sub"));
    m_settings.FilePath = Path(u"sub/软件配置.ini");
    m_settings.CurrentSection = u"..";
    const CWString key(u"/../../escaped");
    EXPECT_EQ(m_settings.SetOwnFileText(key, u"x"), 0);
    CWString value;
    m_settings.GetOwnFileText(value, key, u"default");
    EXPECT_EQ(value, u"default");
    EXPECT_EQ(m_settings.SetOwnFileText(CWString(std::u16string(u"a\0b", 3)), u"x"), 0);
    EXPECT_EQ(m_writes, 0);
    EXPECT_FALSE(Exists(u"escaped"));
    EXPECT_FALSE(Exists(u"sub/ini"));
}

TEST_F(SettingsTypedTest, OwnFileContentIsReadAsStored) {
    std::filesystem::create_directories(Native(u"ini"));
    WriteBytes(OwnFile(u"[文件改名·编号]k"), Utf16le(u"a\r\nb\x1E"));
    EXPECT_EQ(m_settings.GetText(u"k", u"d", true), u"a\r\nb\x1E");
    // The value shown is remembered: setting it again writes nothing.
    EXPECT_EQ(m_settings.SetText(u"k", u"a\r\nb\x1E", true), 1);
    EXPECT_EQ(m_writes, 0);
}

// A value whose first units look like a byte-order mark as the program's
// UTF-16LE (U+FEFF pasted in front, or a first unit of the UTF-8 mark's
// bytes) reads back whole in the next session.
TEST_F(SettingsTypedTest, AValueThatBeginsLikeAMarkReadsBackWhole) {
    for (const char16_t* text : {u"\uFEFF甲乙", u"\uBBEF\u00BF丙", u"\uFFFE丁"}) {
        const CWString value(text);
        SCOPED_TRACE(value.ToUtf8());
        EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", value), 1);
        rg_QiaolunPeiZhiLei next;
        LoadInTheSection(next);
        EXPECT_EQ(next.GetText(u"随机词组", u"default", true), value);
        const int writes = m_writes;
        EXPECT_EQ(next.SetText(u"随机词组", value, true), 1);
        EXPECT_EQ(m_writes, writes) << "read back as it was set: nothing to write";
    }
}

// A value with a NUL (pasted) is stored up to the NUL: its file reads back
// whole, so later changes are still written.
TEST_F(SettingsTypedTest, AValueWithANulIsStoredUpToIt) {
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", CWString(std::u16string(u"甲\r\n乙\0丙", 6))), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"甲\r\n乙"));
    EXPECT_EQ(m_settings.GetText(u"随机词组", u"d", true), u"甲\r\n乙");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"丁"), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"丁"));
}

// A value file read only in part (a NUL before its end, or unreadable) is
// never written over by what was shown of it; once it is gone, it may be made.
TEST_F(SettingsTypedTest, AnOwnFileReadInPartIsNeverWrittenOver) {
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    const std::string withNul = Utf16le(u"甲\r\n乙") + std::string(2, '\0') + Utf16le(u"\r\n丙");
    std::filesystem::create_directories(Native(u"ini"));
    WriteBytes(file, withNul);
    EXPECT_EQ(m_settings.GetText(u"随机词组", u"d", true), u"甲\r\n乙");
    EXPECT_EQ(m_settings.SetText(u"随机词组", u"甲\r\n乙\r\n丁", true), 0);
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u""), 0);
    EXPECT_EQ(m_writes, 0);
    EXPECT_EQ(ReadBytes(file), withNul);

    std::filesystem::remove(Native(file));
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"丁"), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"丁"));

    // A file that cannot be read at all shows the empty text, and keeps its bytes.
    FileIo io = settings_detail::CurrentFileIo();
    io.read = [](const CWString&) {
        return settings_detail::ReadResult{
            settings_detail::ReadStatus::Unreadable, {}, {FileStatus::AccessDenied, EACCES}};
    };
    SetFileIoForTests(io);
    EXPECT_EQ(m_settings.GetText(u"随机词组", u"d", true), u"");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u""), 0);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"丁"));
    EXPECT_EQ(m_writes, 1);

    // Read whole again, it is written as before.
    SetFileIoForTests({settings_detail::ReadWholeFile, io.write});
    EXPECT_EQ(m_settings.GetText(u"随机词组", u"d", true), u"丁");
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"戊"), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"戊"));
}

// A value file that reads cleanly in no encoding (bytes that are no
// character in GBK, UTF-8 or the program's UTF-16LE, a mark before bytes its
// encoding does not read) shows what its system code page makes of it, and
// is never written over by that: a change, a word added or the value
// emptied writes nothing and keeps every byte. Once it is gone, it may be made.
TEST_F(SettingsTypedTest, AValueFileNoEncodingReadsIsNeverWrittenOver) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u16string shown;
    };
    const Row rows[] = {
        {"GBK with a byte no character has, odd length", "\xBA\xBC\xD6\xDD\r\n\xFF", u"杭州\r\n\uFFFD"},
        {"GBK with bytes no character has, even length", "\xBA\xBC\xD6\xDD\r\n\xFF\xFF", u"杭州\r\n\uFFFD\uFFFD"},
        {"GBK cut inside its last character, even length", "\xBA\xBC\r\n\xD6\xDD\xCB", u"杭\r\n州\uFFFD"},
        {"a NUL, odd length", std::string("ab\0cd", 5), u"ab"},
        {"the UTF-8 mark before a cut character", "\xEF\xBB\xBF\xE5\xBC", u"\uFFFD"},
        {"the UTF-16LE mark before an odd byte", std::string("\xFF\xFE\x61\x00\x62", 5), u"ab"},
    };
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(Native(file));
        WriteBytes(file, row.bytes);
        m_writes = 0;
        const CWString shown = m_settings.GetText(u"随机词组", u"默认", true);
        EXPECT_EQ(shown, CWString(row.shown));
        EXPECT_EQ(m_settings.SetText(u"随机词组", shown + u"\r\n上海", true), 0);
        EXPECT_EQ(m_settings.SetText(u"随机词组", shown, true), 0);
        EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u""), 0);
        EXPECT_EQ(m_writes, 0);
        EXPECT_EQ(ReadBytes(file), row.bytes);
    }
    std::filesystem::remove(Native(file));
    EXPECT_EQ(m_settings.SetOwnFileText(u"随机词组", u"上海"), 1);
    EXPECT_EQ(ReadBytes(file), Utf16le(u"上海"));
}

// A value file someone else wrote (a text editor: UTF-8 of odd length, a
// byte-order mark, GBK) reads as its text; opened and closed unchanged it is
// not written at all, so it keeps every byte and its time; changed, it is
// written in its own encoding while that holds the text, else in the
// program's form, which holds every text.
TEST_F(SettingsTypedTest, AValueFileKeepsTheFormItWasReadIn) {
    struct Row {
        const char* name;
        std::function<std::string(std::u16string_view)> bytes;
        std::u16string text;    // what the file holds first
        std::u16string changed; // a text its encoding holds too
    };
    // UTF-8 without a mark: the texts here read back as UTF-8 without one.
    const auto utf8 = [](std::u16string_view t) { return CWString(t).ToUtf8(); };
    const Row rows[] = {
        {"UTF-8 of odd length", utf8, u"张三\r\n李四\r\n王", u"张三\r\n李四\r\n王五六"},
        {"UTF-8 of one byte", utf8, u"a", u"abc"},
        {"UTF-8 with mark", [](std::u16string_view t) { return "\xEF\xBB\xBF" + CWString(t).ToUtf8(); },
         u"张三\r\n李四", u"赵六"},
        {"UTF-16LE with mark", [](std::u16string_view t) { return "\xFF\xFE" + Utf16le(t); }, u"甲\r\n乙", u"丙"},
        {"UTF-16BE with mark", [](std::u16string_view t) { return "\xFE\xFF" + EncodeText(t, u"UTF-16BE").bytes; },
         u"甲\r\n乙", u"丙"},
        {"GBK of odd length", [](std::u16string_view t) { return EncodeText(t, CodePages::kGbk).bytes; },
         u"表情a\r\n和", u"表情b和"},
    };
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = row.bytes(row.text);
        WriteBytes(file, bytes);
        const FileIdentity before = Identity(file);
        m_writes = 0;

        // Open and close as the numbering rule does: read, then store what was shown.
        EXPECT_EQ(m_settings.GetText(u"随机词组", u"默认", true), CWString(row.text));
        EXPECT_EQ(m_settings.SetText(u"随机词组", row.text, true), 1);
        EXPECT_EQ(m_writes, 0);
        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(Identity(file), before);

        EXPECT_EQ(m_settings.SetText(u"随机词组", row.changed, true), 1);
        EXPECT_EQ(ReadBytes(file), row.bytes(row.changed));
        EXPECT_EQ(m_settings.GetText(u"随机词组", u"默认", true), CWString(row.changed));

        // A text the encoding cannot hold: the program's form, nothing lost.
        const std::u16string wider = row.changed + u"😀✓한글";
        EXPECT_EQ(m_settings.SetText(u"随机词组", wider, true), 1);
        const bool holds = row.name != std::string("GBK of odd length");
        EXPECT_EQ(ReadBytes(file), holds ? row.bytes(wider) : Utf16le(wider));
        EXPECT_EQ(m_settings.GetText(u"随机词组", u"默认", true), CWString(wider));
    }
}

std::string Utf8(std::u16string_view text) {
    return CWString(text).ToUtf8();
}

// A value file without a mark reads in the encoding it was written in: the
// program's UTF-16LE (a NUL byte, which its multi-line values always hold,
// or a one-line value in characters people write), UTF-8 or GBK by hand
// (what a Chinese Windows editor saves as "ANSI"), whichever reads cleanly as
// characters people write: common hanzi rather than Hangul, Yi or
// private-use units, words of one script rather than lone letters of
// several. Where both read as plausibly, the file is one someone wrote (the
// program marks a value that would read otherwise). An odd length is never
// UTF-16LE. Opened and closed unchanged, the file is not written.
TEST_F(SettingsTypedTest, AValueFileReadsInTheEncodingItWasWrittenIn) {
    struct Row {
        std::string name;
        std::string bytes;
        std::u16string text;
    };
    const auto gbk = [](std::u16string_view t) { return EncodeText(t, CodePages::kGbk).bytes; };
    std::vector<Row> rows = {
        // As UTF-16LE: 侽滪, as uncommon: on such a tie the file is one someone wrote.
        {"two uncommon hanzi in GBK by hand, two as UTF-16LE too", "\xBD\x4F\xEA\x6E", u"絆阯"},
        // As UTF-8 a lone Greek or Cyrillic letter, as UTF-16LE 黐, 裏, Yi.
        {"one uncommon hanzi in GBK by hand, a letter as UTF-8 (О)", "\xD0\x9E", u"袨"},
        {"one uncommon hanzi in GBK by hand, a letter as UTF-8 (ψ)", "\xCF\x88", u"蠄"},
        {"one uncommon hanzi in GBK by hand, a letter as UTF-8 (Π)", "\xCE\xA0", u"螤"},
        // As UTF-16LE three common hanzi (苑译近, 蓑跑近), as GBK uncommon ones.
        {"a word of three Cyrillic letters in UTF-8 by hand", Utf8(u"тыя"), u"тыя"},
        {"another word of three Cyrillic letters in UTF-8 by hand", Utf8(u"фэя"), u"фэя"},
        // As UTF-16LE: 뱺, a lone surrogate and U+0A0D, twice.
        {"GBK by hand, CR LF, even length", "\xBA\xBC\xD6\xDD\r\n\xCB\xD5\xD6\xDD\r\n", u"杭州\r\n苏州\r\n"},
        // As UTF-8: Armenian and Cyrillic.
        {"GBK by hand, valid UTF-8, LF", "\xD5\xBE\xD1\xB1\n", u"站驯\n"},
        // As UTF-8: é.
        {"one hanzi in GBK by hand, valid UTF-8, LF", "\xC3\xA9\n", u"茅\n"},
        // C0 A1 looks like a UTF-8 sequence but is none (overlong): once read as UTF-16LE.
        {"one hanzi in GBK by hand, LF", "\xC0\xA1\n", u"馈\n"},
        {"GBK by hand, no line end, even length", "\xBA\xBC\xD6\xDD", u"杭州"},
        {"one hanzi in GBK by hand, no line end", "\xB0\xA1", u"啊"},
        {"GBK by hand, a Latin word and punctuation", gbk(u"表情a，和\r\n"), u"表情a，和\r\n"},
        {"UTF-8 by hand, a word of Cyrillic", Utf8(u"Москва\n"), u"Москва\n"},
        {"UTF-8 by hand, a Latin word", Utf8(u"café\n"), u"café\n"},
        {"ASCII by hand, no line end, even length", "abcd", u"abcd"},
        {"UTF-8 by hand, CR LF, even length", Utf8(u"张三\r\n李四\r\n王五"), u"张三\r\n李四\r\n王五"},
        {"UTF-8 by hand, LF, even length", Utf8(u"张三\n李四\n王五"), u"张三\n李四\n王五"},
        {"ASCII by hand, CR LF, even length", "foo\r\nbar\r\n", u"foo\r\nbar\r\n"},
        {"UTF-8 by hand, every LF in a low byte", Utf8(u"张三\n李\n王"), u"张三\n李\n王"},
        {"UTF-8 by hand, no private-use unit, ends in LF", Utf8(u"张\n李\n"), u"张\n李\n"},
        {"UTF-8 by hand, odd length", Utf8(u"张三\r\n李四\r\n王"), u"张三\r\n李四\r\n王"},
        // Characters beyond U+FFFF are one sequence each, not stray bytes.
        {"UTF-8 by hand beyond the BMP, LF, odd length", Utf8(u"张三😀\n"), u"张三😀\n"},
        {"UTF-8 by hand beyond the BMP, CR LF, odd length", Utf8(u"𠀀字\r\n😀\r\n"), u"𠀀字\r\n😀\r\n"},
        {"UTF-8 by hand beyond the BMP only, LF, odd length", Utf8(u"😀\n"), u"😀\n"},
        {"UTF-8 by hand, more beyond the BMP than not", Utf8(u"😀👍\n𠀀\n中"), u"😀👍\n𠀀\n中"},
        {"UTF-8 by hand beyond the BMP, LF, even length", Utf8(u"表情：😀\n👍\n!"), u"表情：😀\n👍\n!"},
        {"UTF-8 by hand beyond the BMP, CR LF, even length", Utf8(u"ab😀\r\n"), u"ab😀\r\n"},
        // As UTF-16LE it would be Hangul, a private-use unit and a rare hanzi.
        {"one line of UTF-8 by hand, even length", Utf8(u"张三"), u"张三"},
        {"the program's lines", Utf16le(u"甲\r\n乙\r\n"), u"甲\r\n乙\r\n"},
        // Valid UTF-8 without a NUL, holding a CR or LF byte: still the program's.
        {"the program's 上海 (LF N w m as UTF-8)", Utf16le(u"上海"), u"上海"},
        {"the program's 不 (CR N as UTF-8)", Utf16le(u"不"), u"不"},
        {"the program's 该事上 (勋 N LF N as UTF-8)", Utf16le(u"该事上"), u"该事上"},
        {"the program's 话不 (U+074B CR N as UTF-8)", Utf16le(u"话不"), u"话不"},
        {"the program's mark before a mark-like text", "\xFF\xFE" + Utf16le(u"\uFEFF甲乙"), u"\uFEFF甲乙"},
        // One-line values the program wrote without a mark before it marked any.
        {"the program's Gurmukhi, a LF in every high byte", Utf16le(u"ਪੰਜਾਬ"), u"ਪੰਜਾਬ"},
        {"the program's Malayalam, a CR in every high byte", Utf16le(u"മലയാളം"), u"മലയാളം"},
        {"the program's 杭州 (m g and a GBK hanzi)", Utf16le(u"杭州"), u"杭州"},
        {"the program's 手 (K b as ASCII)", Utf16le(u"手"), u"手"},
        {"the program's ✨ (( ' as ASCII)", Utf16le(u"✨"), u"✨"},
        {"the program's 한국", Utf16le(u"한국"), u"한국"},
        {"empty", "", u""},
    };
    // More such ties, sampled: lists of one or two hanzi outside GB2312 in
    // GBK, whose bytes as UTF-16LE are hanzi outside GB2312 as well (and no
    // UTF-8, a third reading).
    const auto uncommonHanziBytes = [&gbk](char16_t c) {
        std::string bytes = c >= 0x4E00 && c <= 0x9FA5 ? gbk(std::u16string(1, c)) : std::string();
        const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
        const bool gb2312 = bytes.size() == 2 && byte(0) >= 0xB0 && byte(0) <= 0xF7 && byte(1) >= 0xA1;
        return bytes.size() == 2 && !gb2312 ? bytes : std::string();
    };
    std::vector<char16_t> ties;
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const std::string bytes = uncommonHanziBytes(c);
        if (!bytes.empty() &&
            !uncommonHanziBytes(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8)
                 .empty()) {
            ties.push_back(c);
        }
    }
    ASSERT_GT(ties.size(), 1000u);
    std::mt19937 random(20261215);
    for (int sampled = 0; sampled < 24;) {
        std::u16string text(1, ties[random() % ties.size()]);
        if (sampled % 2 != 0) {
            text += ties[random() % ties.size()];
        }
        const std::string bytes = gbk(text);
        if (CWString::FromUtf8(bytes).ToUtf8() != bytes) {
            rows.push_back(
                {"sampled uncommon hanzi in GBK by hand, as uncommon in UTF-16LE: " + Utf8(text), bytes, text});
            ++sampled;
        }
    }
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(file, row.bytes);
        m_writes = 0;
        EXPECT_EQ(m_settings.GetText(u"随机词组", u"默认", true), CWString(row.text));
        EXPECT_EQ(m_settings.SetText(u"随机词组", row.text, true), 1);
        // An empty value is always written, as an empty file.
        EXPECT_EQ(m_writes, row.text.empty() ? 1 : 0);
        EXPECT_EQ(ReadBytes(file), row.bytes);
    }
}

// Every file the program writes reads back as the value written, in this
// session and the next: the bytes it wrote before it told hand-written UTF-8
// apart still read so, and are still what it writes. A value whose UTF-16LE
// would read as hand-written UTF-8 takes the UTF-16LE mark in front.
TEST_F(SettingsTypedTest, EveryValueFileTheProgramWritesReadsBackUnchanged) {
    struct Row {
        const char* name;
        std::u16string value;
        std::string bytes;
    };
    const Row rows[] = {
        {"empty", u"", ""},
        {"one line", u"甲", Utf16le(u"甲")},
        {"one line, valid UTF-8 with LF", u"上海", Utf16le(u"上海")},
        {"one line, valid UTF-8 with CR", u"不", Utf16le(u"不")},
        {"one line, valid non-ASCII UTF-8 with LF", u"该事上", Utf16le(u"该事上")},
        {"lines", u"甲\r\n乙\r\n", Utf16le(u"甲\r\n乙\r\n")},
        {"ASCII lines", u"foo\r\nbar", Utf16le(u"foo\r\nbar")},
        {"mark-like U+FEFF first", u"\uFEFF甲乙", "\xFF\xFE" + Utf16le(u"\uFEFF甲乙")},
        {"mark-like UTF-8 mark first", u"\uBBEF\u00BF丙", "\xFF\xFE" + Utf16le(u"\uBBEF\u00BF丙")},
        {"Gurmukhi, a LF in every high byte", u"ਪੰਜਾਬ", Utf16le(u"ਪੰਜਾਬ")},
        {"Malayalam, a CR in every high byte", u"മലയാളം", Utf16le(u"മലയാളം")},
        {"reads as UTF-8 LF 8 LF $ 张", u"ਸਤ张", "\xFF\xFE" + Utf16le(u"ਸਤ张")},
        {"reads as UTF-8 LF N N 勋", u"上\uE54E讋", "\xFF\xFE" + Utf16le(u"上\uE54E讋")},
    };
    const std::u16string file = OwnFile(u"[文件改名·编号]顺序词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(Native(file));
        rg_QiaolunPeiZhiLei writer;
        LoadInTheSection(writer);
        EXPECT_EQ(writer.SetOwnFileText(u"顺序词组", CWString(row.value)), 1);
        EXPECT_EQ(ReadBytes(file), row.bytes);
        EXPECT_EQ(m_settings.GetText(u"顺序词组", u"默认", true), CWString(row.value));
        const int writes = m_writes;
        EXPECT_EQ(m_settings.SetText(u"顺序词组", row.value, true), 1);
        EXPECT_EQ(m_writes, writes + (row.value.empty() ? 1 : 0)) << "read back as written: nothing to write";
        EXPECT_EQ(ReadBytes(file), row.bytes);
    }
}

// A change to a value file written by hand in UTF-8 (the numbering rule's
// word list edited in its input box: what was shown, with a word added, or
// all of it typed anew) writes the whole file in UTF-8, which the user's
// editor reads: without a mark while the bytes read back as UTF-8, else after
// the UTF-8 mark. Never UTF-16LE after the user's bytes.
TEST_F(SettingsTypedTest, AChangeToAHandWrittenUtf8FileKeepsItUtf8) {
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string added;    // after what was shown
        std::u16string replaced; // or in its place, when not empty
        std::string bytes;       // on disk after the change
    };
    const Row rows[] = {
        {"a line added, CR LF", u"张三\r\n李四\r\n王五", u"\r\n赵六", u"", Utf8(u"张三\r\n李四\r\n王五\r\n赵六")},
        {"a line added, LF", u"张三\n李四\n王五", u"\n赵六七", u"", Utf8(u"张三\n李四\n王五\n赵六七")},
        {"a word beyond the BMP added", u"张三\r\n李四\r\n王五", u"\r\n😀", u"", Utf8(u"张三\r\n李四\r\n王五\r\n😀")},
        {"typed anew as one line of even length", u"张三\r\n李四\r\n王五", u"", u"赵六", Utf8(u"赵六")},
        // The bytes of é and a LF are those of 茅 and a LF in GBK, which they read as.
        {"typed anew as a letter that reads as GBK", u"张三\r\n李四\r\n王五", u"", u"é\n",
         "\xEF\xBB\xBF" + Utf8(u"é\n")},
    };
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(file, Utf8(row.text));
        const CWString shown = m_settings.GetText(u"随机词组", u"默认", true);
        EXPECT_EQ(shown, CWString(row.text));
        const CWString changed = row.replaced.empty() ? shown + CWString(row.added) : CWString(row.replaced);
        EXPECT_EQ(m_settings.SetText(u"随机词组", changed, true), 1);
        EXPECT_EQ(ReadBytes(file), row.bytes);
        rg_QiaolunPeiZhiLei next;
        LoadInTheSection(next);
        EXPECT_EQ(next.GetText(u"随机词组", u"默认", true), changed);
    }
}

// Hand-written value files in a seeded random round, as a text editor saves
// them: word lists whose lines begin with a word or a character, of ASCII,
// Latin, Greek, Chinese and now and then a character beyond U+FFFF, each line
// ending in LF or CR LF, in UTF-8 without a mark. Each reads as its text
// whether it holds a 4-byte sequence or not; and the same text written by the
// program reads back as it too. (A Latin or Greek letter alone on a line is
// the bytes of a hanzi in GBK, and reads as that.)
TEST_F(SettingsTypedTest, RandomHandWrittenUtf8ValueFilesReadAsTheirText) {
    static const char16_t* const kWordPieces[] = {u"café", u"Ωμέγα", u"张", u"三", u"，"};
    static const char16_t* const kAsciiPieces[] = {u"a", u"Z", u"7", u" "};
    static const char16_t* const kBeyondPieces[] = {u"😀", u"𠀀", u"👍", u"𝄞"};
    WriteFilesAnewWithoutFlushing();
    std::mt19937 random(20261214);
    const auto pick = [&random](const auto& pieces) { return pieces[random() % std::size(pieces)]; };
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string handWritten = OwnFile(u"[文件改名·编号]随机词组");
    rg_QiaolunPeiZhiLei writer;
    LoadInTheSection(writer);
    int files[2] = {};
    int wrong[2] = {};
    int programWrong = 0;
    std::u16string firstWrong[2];
    for (int round = 0; round < 1000; ++round) {
        const std::u16string lineEnd = random() % 2 != 0 ? u"\n" : u"\r\n";
        std::u16string text;
        bool beyondTheBmp = false;
        for (unsigned line = 0, lines = 1 + random() % 4; line < lines; ++line) {
            for (unsigned piece = 0, pieces = 1 + random() % 6; piece < pieces; ++piece) {
                if (random() % 32 == 0) {
                    text += pick(kBeyondPieces);
                    beyondTheBmp = true;
                } else {
                    text += piece == 0 || random() % 2 == 0 ? pick(kWordPieces) : pick(kAsciiPieces);
                }
            }
            text += lineEnd;
        }
        ++files[beyondTheBmp];
        std::filesystem::remove(Native(handWritten));
        WriteBytes(handWritten, Utf8(text));
        if (m_settings.GetText(u"随机词组", u"默认", true) != CWString(text) && wrong[beyondTheBmp]++ == 0) {
            firstWrong[beyondTheBmp] = text;
        }
        EXPECT_EQ(writer.SetOwnFileText(u"顺序词组", CWString(text)), 1);
        programWrong += m_settings.GetText(u"顺序词组", u"默认", true) != CWString(text) ? 1 : 0;
    }
    EXPECT_EQ(wrong[true], 0) << "of " << files[true] << " files with a 4-byte sequence, first "
                              << Utf8(firstWrong[true]);
    EXPECT_EQ(wrong[false], 0) << "of " << files[false] << " files without one, first " << Utf8(firstWrong[false]);
    EXPECT_EQ(programWrong, 0) << "of the program's own files";
    EXPECT_GT(files[true], 200);
    EXPECT_GT(files[false], 200);
}

// A value file written by hand whose lines end in LF alone keeps them so when
// changed through the input box, which hands every line back ending in CR
// LF; handed back unchanged, it is not written at all. Lines that end in CR
// LF (or in both) are written as handed back, and so is a text the file's
// encoding cannot hold, in the program's form.
TEST_F(SettingsTypedTest, AChangeToAHandWrittenFileKeepsItsLineEnds) {
    const auto gbk = [](std::u16string_view t) { return EncodeText(t, CodePages::kGbk).bytes; };
    struct Row {
        const char* name;
        std::string bytes;         // the file as written by hand
        std::u16string handedBack; // the value set
        std::string after;         // the file afterwards
        std::u16string readBack;   // what it reads as afterwards
    };
    const Row rows[] = {
        {"LF, handed back unchanged", Utf8(u"张三\n李四\n王五\n"), u"张三\r\n李四\r\n王五\r\n",
         Utf8(u"张三\n李四\n王五\n"), u"张三\n李四\n王五\n"},
        {"LF, a line added", Utf8(u"张三\n李四\n"), u"张三\r\n李四\r\n赵六\r\n", Utf8(u"张三\n李四\n赵六\n"),
         u"张三\n李四\n赵六\n"},
        {"LF beyond the BMP, a line added", Utf8(u"张三😀\n"), u"张三😀\r\n𠀀\r\n", Utf8(u"张三😀\n𠀀\n"), u"张三😀\n𠀀\n"},
        {"LF, the last line without one", Utf8(u"张三\n李"), u"张三\r\n李四", Utf8(u"张三\n李四"), u"张三\n李四"},
        {"LF in GBK, a line added", gbk(u"表情a\n和\n"), u"表情a\r\n和\r\nb好\r\n", gbk(u"表情a\n和\nb好\n"),
         u"表情a\n和\nb好\n"},
        {"CR LF", Utf8(u"张三\r\n李四\r\n"), u"张三\r\n李四\r\n赵六\r\n", Utf8(u"张三\r\n李四\r\n赵六\r\n"),
         u"张三\r\n李四\r\n赵六\r\n"},
        {"CR LF and LF", Utf8(u"张三\r\n李四\n"), u"张三\r\n李四\r\n赵六\r\n", Utf8(u"张三\r\n李四\r\n赵六\r\n"),
         u"张三\r\n李四\r\n赵六\r\n"},
        {"LF in GBK, a word GBK cannot hold", gbk(u"表情a\n和\n"), u"表情a\r\n😀\r\n", Utf16le(u"表情a\r\n😀\r\n"),
         u"表情a\r\n😀\r\n"},
        // A list saved as "ANSI" by a Chinese Windows editor, a word added in the input box.
        {"CR LF in GBK, even length, a line added", gbk(u"杭州\r\n苏州\r\n"), u"杭州\r\n苏州\r\n上海\r\n",
         gbk(u"杭州\r\n苏州\r\n上海\r\n"), u"杭州\r\n苏州\r\n上海\r\n"},
        {"LF in GBK, valid UTF-8, a line added", gbk(u"站驯\n"), u"站驯\r\n杭州\r\n", gbk(u"站驯\n杭州\n"),
         u"站驯\n杭州\n"},
        {"GBK without a line end, a line added", gbk(u"杭州"), u"杭州\r\n苏州", gbk(u"杭州\r\n苏州"), u"杭州\r\n苏州"},
    };
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]随机词组");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(file, row.bytes);
        m_settings.GetText(u"随机词组", u"默认", true);
        m_writes = 0;
        EXPECT_EQ(m_settings.SetText(u"随机词组", row.handedBack, true), 1);
        EXPECT_EQ(ReadBytes(file), row.after);
        EXPECT_EQ(m_writes, row.after == row.bytes ? 0 : 1);
        // Handed back once more, it is known to be there.
        EXPECT_EQ(m_settings.SetText(u"随机词组", row.handedBack, true), 1);
        EXPECT_EQ(m_writes, row.after == row.bytes ? 0 : 1);
        rg_QiaolunPeiZhiLei next;
        LoadInTheSection(next);
        EXPECT_EQ(next.GetText(u"随机词组", u"默认", true), CWString(row.readBack));
    }
}

// The program's own writes in a seeded random round: values in many
// scripts (one-line words and lists with CR LF, as the input box hands them
// back), each written in one session and read in the next. Every one reads
// back exactly; the file holds the value's UTF-16LE code units, after the
// UTF-16LE mark only where they would read as other text without it.
TEST_F(SettingsTypedTest, RandomValuesTheProgramWritesReadBackExactly) {
    static const std::u32string kScripts[] = {
        U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.",
        U"àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿßœšžłńść",
        U"αβγδεζηθικλμνξοπρστυφχψωΩ",
        U"абвгдежзийклмнопрстуфхцчшщыэюяАБВГД",
        U"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年杭州苏站驯手话该事海",
        U"龘靐齉爩鱻麤鼶齾虋骉",
        U"あいうえおかきくけこさしすせそアイウエオカキクケコ",
        U"한국어대한민국서울부산사랑학교친구가나다",
        U"ਪੰਜਾਬੀਗੁਰਮੁਖੀਅਆਇਈਉਊਏਐਓਔਕਖਗਘਙਚਛਜਝਞਟਠਡਢਣਤਥਦਧਨ",
        U"മലയാളംഅആഇഈഉഊഋഎഏഐഒഓഔകഖഗഘങചഛജഝഞടഠഡഢണ",
        U"हिन्दीअआइईउऊएऐओऔकखगघचछजझटठडढणतथदधनपफबभमयरलवशषसह",
        U"العربيةابتثجحخدذرزسشصضطظعغفقكلمنهوي",
        U"😀😂👍🎉❤🌸🍎🚀💡🔥✨🙏",
        U"𠀀𠀁𠀂𠁀𠂉𠃌𡈽𢀖",
        U"，。、！？；：“”《》（）…—·",
        U"ꀀꀁꀂꀃ\uE000\uE5E5\uAC00\uFB01",
    };
    WriteFilesAnewWithoutFlushing();
    std::mt19937 random(20261215);
    std::filesystem::create_directories(Native(u"ini"));
    const std::u16string file = OwnFile(u"[文件改名·编号]顺序词组");
    rg_QiaolunPeiZhiLei writer;
    LoadInTheSection(writer);
    int values = 0;
    int wrong = 0;
    int marked = 0;
    std::u16string firstWrong;
    for (int round = 0; round < 3000; ++round) {
        std::u16string value;
        const bool lines = random() % 2 == 0;
        for (unsigned line = 0, count = lines ? 1 + random() % 4 : 1; line < count; ++line) {
            const std::u32string& first = kScripts[random() % std::size(kScripts)];
            const std::u32string& second = random() % 4 == 0 ? kScripts[random() % std::size(kScripts)] : first;
            for (unsigned c = 0, length = 1 + random() % 5; c < length; ++c) {
                const std::u32string& from = c > 0 && random() % 2 == 0 ? second : first;
                value += std::u16string(CWString::FromCodePoint(from[random() % from.size()]).View());
            }
            if (lines) {
                value += u"\r\n";
            }
        }
        ++values;
        ASSERT_EQ(writer.SetOwnFileText(u"顺序词组", CWString(value)), 1);
        const std::string bytes = ReadBytes(file);
        EXPECT_TRUE(bytes == Utf16le(value) || bytes == "\xFF\xFE" + Utf16le(value)) << Utf8(value);
        marked += bytes.starts_with("\xFF\xFE") ? 1 : 0;
        rg_QiaolunPeiZhiLei next;
        LoadInTheSection(next);
        if (next.GetText(u"顺序词组", u"默认", true) != CWString(value) && wrong++ == 0) {
            firstWrong = value;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << values << ", first " << Utf8(firstWrong);
    // Most values need no mark: one-line words of common characters, and every list.
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, values / 4);
}

} // namespace
