// The rules that name a row from its file's content read the file through
// the folder and entry the list holds: another user of a shared folder who
// swaps a listed file, or a folder above it, for a link to the user's
// private file gets no text of it into a proposed name, and the row says why.
// A row's size and times in a new name are its entry's own, as the list
// shows them; a file gone since the list was read reads as an unreadable one.
#include "base/CWString.h"
#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/NumberText.h"
#include "controls/MainWindowAccess.h"
#include "rename/ListedFileRead.h"
#include "rename/NumberingFileVariables.h"
#include "rename/RuleLogic_Content.h"
#include "rename/RuleLogic_Time.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The test's own folder under the temporary folder, removed with all it
// holds when the test ends, however it ends.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = (fs::temp_directory_path() / "rg_listed_read_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TestFolder() {
        std::error_code ignored;
        if (!m_path.empty()) {
            fs::remove_all(m_path, ignored);
        }
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    // Empty when no folder could be made.
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// As the main window's list: folders and entries keep the identities they
// had when they were listed.
class ListingWindow final : public rg_MainWindowAccess {
public:
    CWinForm& MainForm() override { std::abort(); } // the reads never ask for it
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei&) override {}
    CWinForm* GetNotepadForm() override { return nullptr; }
    FileResult OpenListedFolder(const CWString& folder, FolderHandle& handle) override {
        const auto listed = m_folders.find(std::u16string(folder.View()));
        return listed == m_folders.end() ? handle.Open(folder) : handle.OpenListed(folder, listed->second);
    }
    bool ListedEntry(const CWString& folder, std::u16string_view name, FileIdentity& identity) override {
        const auto listed = m_entries.find(std::u16string((folder + name).View()));
        if (listed == m_entries.end()) {
            return false;
        }
        identity = listed->second;
        return true;
    }
    // Lists the entry `name` of `folder` (ending with "/") as it is now.
    void List(const CWString& folder, const CWString& name) {
        FileIdentity identity;
        ASSERT_TRUE(GetFileIdentity(folder, identity));
        m_folders[std::u16string(folder.View())] = identity;
        ASSERT_TRUE(GetEntryIdentity(folder + name, identity));
        m_entries[std::u16string((folder + name).View())] = identity;
    }

private:
    std::map<std::u16string, FileIdentity> m_folders;
    std::map<std::u16string, FileIdentity> m_entries;
};

enum class Swap { None, File, Folder };

struct Case {
    const char* name;
    Swap swap;
    FileStatus refusal; // Ok: the listed file is read
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"unswapped_file_is_read", Swap::None, FileStatus::Ok},
    {"file_swapped_for_a_link_to_a_private_file", Swap::File, FileStatus::NameChanged},
    {"folder_swapped_for_a_link_to_a_private_folder", Swap::Folder, FileStatus::FolderChanged},
};

constexpr char kPublic[] = "team notes\n";
constexpr char kSecret[] = "SECRET-PASSWORD\n";

class ListedFileReadTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp.Path().empty());
        root = temp.Path();
        fs::create_directories(root / "shared/team");
        fs::create_directories(root / "home/private");
        WriteBytes(root / "shared/team/notes.txt", kPublic);
        WriteBytes(root / "home/private/secret.txt", kSecret);
        // The private folder holds a file of the listed name too, as a
        // folder swap needs.
        WriteBytes(root / "home/private/notes.txt", kSecret);
        folder = CWString::FromUtf8((root / "shared/team").string() + "/");
        window.List(folder, CWString(u"notes.txt"));
        MainWindowPointer = &window;
        // What the secret would give, read plainly.
        secretMd5 = Md5Of(root / "home/private", "secret.txt");
        publicMd5 = Md5Of(root / "shared/team", "notes.txt");
    }
    void TearDown() override { MainWindowPointer = nullptr; }

    // The other user's swap, made after the listing.
    void MakeSwap(Swap swap) {
        if (swap == Swap::File) {
            fs::rename(root / "shared/team/notes.txt", root / "shared/team/notes.keep");
            fs::create_symlink(root / "home/private/secret.txt", root / "shared/team/notes.txt");
        } else if (swap == Swap::Folder) {
            fs::rename(root / "shared/team", root / "shared/team.keep");
            fs::create_symlink(root / "home/private", root / "shared/team");
        }
    }

    rg_WenJianGaiMingChuanCanLei Record() const {
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, u"notes.txt");
        record.FolderPath = folder;
        return record;
    }

    // The file's md5 with no main window: the path as it comes.
    CWString Md5Of(const fs::path& in, const char* name) {
        rg_MainWindowAccess* const saved = MainWindowPointer;
        MainWindowPointer = nullptr;
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, CWString::FromUtf8(name));
        record.FolderPath = CWString::FromUtf8(in.string() + "/");
        CWString md5(u"[md5]");
        EXPECT_TRUE(PutFileVariables(BuildTemplateVariableMask(md5), record, md5));
        MainWindowPointer = saved;
        return md5;
    }

    TestFolder temp;
    fs::path root;
    CWString folder;
    ListingWindow window;
    CWString secretMd5;
    CWString publicMd5;
};

TEST_P(ListedFileReadTest, TheContentRuleNamesTheRowOnlyFromTheListedFile) {
    const Case& c = GetParam();
    MakeSwap(c.swap);
    ContentRuleSettings settings;
    ContentFieldTexts texts;
    texts.LineNumber = CWString(u"1");
    PrepareContentRule(settings, ContentByLine, texts);
    ContentRowOptions options;
    options.Mode = ContentByLine;
    options.From = ContentFromStart;
    options.Direction = ContentDirectionAuto;
    options.Preprocessing = ContentStripTagsAndBlankLines;
    CContentMatcher matcher;
    rg_WenJianGaiMingChuanCanLei record = Record();
    CWString problem;
    const std::int32_t result = ApplyContentRule(settings, options, matcher, record, {}, &problem);
    EXPECT_FALSE(record.NameStem.Contains(u"SECRET")) << record.NameStem.ToUtf8();
    if (c.refusal == FileStatus::Ok) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(record.NameStem, CWString(u"team notes"));
        EXPECT_TRUE(problem.IsEmpty()) << problem.ToUtf8();
    } else {
        EXPECT_EQ(result, kRowCannotBeNamed);
        EXPECT_EQ(problem.ToUtf8(), FileFailureReason({c.refusal, 0}).ToUtf8());
    }
}

TEST_P(ListedFileReadTest, ANumberingVariableReadsOnlyTheListedFile) {
    const Case& c = GetParam();
    ASSERT_NE(secretMd5, publicMd5);
    MakeSwap(c.swap);
    CWString name(u"[md5]-[字数]");
    CWString problem;
    const bool named = PutFileVariables(BuildTemplateVariableMask(name), Record(), name, &problem);
    EXPECT_FALSE(name.Contains(secretMd5.View())) << name.ToUtf8();
    EXPECT_FALSE(name.Contains(u"-16")) << name.ToUtf8(); // the secret's length
    if (c.refusal == FileStatus::Ok) {
        EXPECT_TRUE(named);
        EXPECT_EQ(name, publicMd5 + u"-11");
        EXPECT_TRUE(problem.IsEmpty()) << problem.ToUtf8();
    } else {
        EXPECT_FALSE(named);
        EXPECT_EQ(problem.ToUtf8(), FileFailureReason({c.refusal, 0}).ToUtf8());
    }
}

// The file is held once checked: a swap between the check and the read
// reads the listed file still, never what the name holds by then.
TEST(ListedFileReadHeld, ASwapAfterTheCheckStillReadsTheListedFile) {
    const TestFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const fs::path root = temp.Path();
    fs::create_directories(root / "team");
    WriteBytes(root / "team/notes.txt", kPublic);
    WriteBytes(root / "secret.txt", kSecret);
    ListingWindow window;
    const CWString folder = CWString::FromUtf8((root / "team").string() + "/");
    window.List(folder, CWString(u"notes.txt"));
    MainWindowPointer = &window;
    {
        const ListedFileRead read(folder, CWString(u"notes.txt"));
        ASSERT_TRUE(read.Result().Ok());
        fs::rename(root / "team/notes.txt", root / "team/notes.keep");
        fs::create_symlink(root / "secret.txt", root / "team/notes.txt");
        CMemBlock bytes;
        ASSERT_TRUE(ReadFileBytes(read.Path(), bytes).Ok());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize())),
                  kPublic);
    }
    // Another user's link, listed as it is, is never read through.
    fs::remove(root / "team/notes.txt");
    fs::create_symlink(root / "secret.txt", root / "team/notes.txt");
    ASSERT_EQ(lchown((root / "team/notes.txt").c_str(), 65533, 65533), 0);
    window.List(folder, CWString(u"notes.txt"));
    {
        const ListedFileRead read(folder, CWString(u"notes.txt"));
        EXPECT_EQ(read.Result().status, FileStatus::AccessDenied);
        EXPECT_TRUE(read.Path().IsEmpty());
    }
    MainWindowPointer = nullptr;
}

// Another user left a link in the shared folder to the user's private file:
// its row shows the link's own size and times, and so do the size variables
// and the time rule, read in one run with a file's and a folder's rows;
// never the private file's.
TEST(ListedEntryFacts, ARowsSizeAndTimesAreItsEntrysOwnAsListed) {
    const TestFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const fs::path root = temp.Path();
    fs::create_directories(root / "team/folder");
    fs::create_directories(root / "private");
    WriteBytes(root / "team/plain.txt", "team plan");
    WriteBytes(root / "private/secret.txt", kSecret);
    fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(root / "team", fs::perms::all);
    fs::permissions(root / "private", fs::perms::owner_all, fs::perm_options::replace);
    const struct timespec past[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "private/secret.txt").c_str(), past, 0), 0);
    {
        const std::string link = (root / "team/report.txt").string();
        const std::string target = (root / "private/secret.txt").string();
        test_support::OtherUser other([&link, &target] { return symlink(target.c_str(), link.c_str()) == 0; });
        other.Swap();
        // A link's access time moves at a read while it is not past the
        // link's change time (relatime): read it until it is, so the row's
        // access time as listed is the one every later look sees.
        const auto settled = [&link] {
            char ignored[PATH_MAX];
            struct stat st {};
            return readlink(link.c_str(), ignored, sizeof ignored) > 0 && lstat(link.c_str(), &st) == 0 &&
                   (st.st_atim.tv_sec > st.st_ctim.tv_sec ||
                    (st.st_atim.tv_sec == st.st_ctim.tv_sec && st.st_atim.tv_nsec > st.st_ctim.tv_nsec));
        };
        bool moved = settled();
        for (int tries = 0; !moved && tries < 1000; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            moved = settled();
        }
        // (Never moved: access times are not kept here, and none moves later.)
    }

    // The rows as the list shows them: the listing's own details.
    const CWString folder = CWString::FromUtf8((root / "team").string() + "/");
    std::vector<FolderEntry> listed;
    ASSERT_TRUE(ListFolderEntries(folder, u"*", listed).Ok());
    ASSERT_EQ(listed.size(), 3u);
    ListingWindow window;
    for (const FolderEntry& entry : listed) {
        window.List(folder, entry.name);
    }
    MainWindowPointer = &window;
    struct stat secret {};
    ASSERT_EQ(stat((root / "private/secret.txt").c_str(), &secret), 0);

    ListedEntryLook run; // one look over the run's rows, as a panel holds it
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(u"[年]-[月]-[日] [时]-[分]-[秒]");
    settings.ZeroFill = true;
    int links = 0;
    for (const FolderEntry& row : listed) {
        SCOPED_TRACE(row.name.ToUtf8());
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, row.name);
        record.FolderPath = folder;
        CWString sizes(u"[文件大小]|[文件大小描述]");
        EXPECT_TRUE(PutFileVariables(BuildTemplateVariableMask(sizes), record, sizes, nullptr, &run));
        EXPECT_EQ(sizes.ToUtf8(), (Int64ToText(row.size) + u"|" + FormatByteSize(row.size)).ToUtf8());
        const struct {
            std::int32_t source;
            const FileTimeStamp& shown;
        } times[] = {
            {TimeOfCreation, row.creationTime}, {TimeOfLastWrite, row.writeTime}, {TimeOfLastAccess, row.accessTime}};
        for (const auto& time : times) {
            settings.Source = time.source;
            rg_WenJianGaiMingChuanCanLei timed = record;
            ApplyTimeRule(settings, timed, &run);
            EXPECT_EQ(timed.NameStem.ToUtf8(), BuildTimeText(settings, time.shown.ToOleDate(), {}).ToUtf8())
                << "source " << time.source;
        }
        if (row.IsSymlink()) {
            ++links;
            // The row's values tell the link from what it names.
            EXPECT_NE(row.size, secret.st_size);
            EXPECT_NE(row.writeTime.seconds, secret.st_mtim.tv_sec);
            EXPECT_NE(row.accessTime.seconds, secret.st_atim.tv_sec);
        }
    }
    EXPECT_EQ(links, 1);
    MainWindowPointer = nullptr;
}

// The content rule over a row whose file went after the list was read and a
// row whose file cannot be read: both have an empty text, which each mode
// takes as it takes any text; a position outside it leaves the stem.
TEST(ListedFileGone, NamesTheRowAsAnUnreadableFile) {
    const TestFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const fs::path root = temp.Path();
    fs::permissions(root, fs::perms::all);
    ListingWindow window;
    std::map<std::string, CWString> folders;
    for (const char* kind : {"gone", "locked"}) {
        fs::create_directories(root / kind);
        fs::permissions(root / kind, fs::perms::all);
        WriteBytes(root / kind / "notes.txt", "<title>team notes</title>\nsecond line\n");
        folders[kind] = CWString::FromUtf8((root / kind).string() + "/");
        window.List(folders[kind], CWString(u"notes.txt"));
    }
    fs::remove(root / "gone/notes.txt");
    fs::permissions(root / "locked/notes.txt", fs::perms::none, fs::perm_options::replace);
    MainWindowPointer = &window;

    const auto options = [](std::int32_t mode, std::int32_t from, std::int32_t direction) {
        ContentRowOptions o;
        o.Mode = mode;
        o.From = from;
        o.Direction = direction;
        o.Preprocessing = ContentKeepText;
        return o;
    };
    ContentFieldTexts marks;
    marks.HeadMark = CWString(u"<title>");
    marks.TailMark = CWString(u"</title>");
    ContentFieldTexts line;
    line.LineNumber = CWString(u"1");
    ContentFieldTexts regex;
    regex.Pattern = CWString(u"team \\w+");
    regex.MatchIndex = CWString(u"0");
    ContentFieldTexts position;
    position.Position = CWString(u"2");
    position.Count = CWString(u"提取3个字");
    const struct {
        const char* name;
        std::int32_t mode;
        ContentFieldTexts texts;
        ContentRowOptions options;
        std::u16string_view expected; // the stem
    } rows[] = {
        {"marks", ContentByMarks, marks, options(ContentByMarks, ContentFromStart, ContentDirectionAuto), u""},
        {"line", ContentByLine, line, options(ContentByLine, ContentFromStart, ContentDirectionAuto), u""},
        {"regex", ContentByRegex, regex, options(ContentByRegex, ContentFromStart, ContentDirectionAuto), u""},
        {"backward from the end", ContentByPosition, position,
         options(ContentByPosition, ContentFromEnd, ContentDirectionLeft), u"notes"},
        {"forward from the start", ContentByPosition, position,
         options(ContentByPosition, ContentFromStart, ContentDirectionRight), u"notes"},
    };
    for (const auto& row : rows) {
        ContentRuleSettings settings;
        PrepareContentRule(settings, row.mode, row.texts);
        for (const char* kind : {"gone", "locked"}) {
            rg_WenJianGaiMingChuanCanLei record;
            SetRecordName(record, u"notes.txt");
            record.FolderPath = folders[kind];
            CContentMatcher matcher;
            CWString problem;
            std::int32_t result = 0;
            {
                Unprivileged user; // as root every file can be read
                result = ApplyContentRule(settings, row.options, matcher, record, {}, &problem);
            }
            EXPECT_EQ(result, 0) << row.name << ", " << kind << ": " << problem.ToUtf8();
            EXPECT_EQ(record.NameStem.ToUtf8(), CWString(row.expected).ToUtf8()) << row.name << ", " << kind;
        }
    }
    MainWindowPointer = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Swaps, ListedFileReadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

} // namespace
