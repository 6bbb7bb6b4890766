// The notepad as another process's target: the handle file, message 1991
// over the per-user link (sent by a test-only sender), the passed-text file,
// and the ".txt" association of a standalone notepad in a temporary XDG home.
#include "base/DesktopEntry.h"
#include "base/MessagePump.h"
#include "base/ui/Dialogs.h"
#include "base/ui/InstanceLink.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadLinkFiles.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include <functional>
#include <string>

namespace {

using namespace notepad_test;

// Pumps messages until the condition holds or five seconds passed.
bool WaitFor(const std::function<bool()>& condition) {
    return WaitWithMessagesUntil(condition, 5000);
}

// Writes each UTF-16 code unit as two bytes, low byte first, with no byte-order mark. For example,
// u"1" becomes "1\0", and a surrogate pair becomes four bytes.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Turns the program's path text into a filesystem path through its UTF-8 form.
fs::path Native(const CWString& path) {
    return fs::path(path.ToUtf8());
}

// The sender side is not the program's: this one writes the passed-text file
// and sends 1991 to the handle the handle file names.
bool SendPaths(std::u16string_view text, int code) {
    // An empty text writes no file, so the receiver finds whatever passed-text file is already
    // there, or none. The later cases rely on this to send 1991 against a file they prepared
    // themselves, or against no file at all.
    if (!text.empty()) {
        fs::create_directories(Native(NotepadLinkFolder()));
        WriteBytes(Native(NotepadPassedTextPath()), Utf16Le(text));
    }
    const std::string handleBytes = ReadBytes(Native(NotepadHandleFilePath()));
    std::string digits;
    // The handle file holds the decimal handle as UTF-16LE, so keeping every even-indexed byte
    // keeps the low bytes: "4\0" "2\0" gives "42". This only works because the digits are ASCII.
    for (std::size_t i = 0; i < handleBytes.size(); i += 2) {
        digits.push_back(handleBytes[i]);
    }
    // An empty file gives 0. So does the "0\0" a closing window writes. A zero handle makes
    // SendPaths return false without sending anything.
    const int handle = digits.empty() ? 0 : std::stoi(digits);
    return handle != 0 &&
           SendInstanceLinkMessage(NotepadLinkSocketPath(), 1991, static_cast<std::uintptr_t>(code), handle);
}

class StandaloneNotepad : public NotepadWindowTest {
protected:
    // A zero flag gives the window the standalone behaviour these tests check: a handle file, a
    // listening socket and an enabled ".txt" command.
    int EmbeddedFlag() const override { return 0; }
};

TEST_F(StandaloneNotepad, AnswersMessage1991FromAnotherProcess) {
    EXPECT_TRUE(window->GetCaption().StartsWith(u"巧纶·多标签记事本 v"));
    EXPECT_FALSE(window->GetCaption().Contains(u"[版本名称]"));
    EXPECT_FALSE(window->Menus.IsDisabled(kCmdDefaultForTxt));
    // The handle file must hold the window handle in decimal, as UTF-16LE, with no terminator.
    // This is the same form SendPaths parses.
    EXPECT_EQ(ReadBytes(Native(NotepadHandleFilePath())),
              Utf16Le(CWString::FromUtf8(std::to_string(window->GetHandle())).View()));
    EXPECT_EQ(Native(NotepadLinkFolder()), dir / "ini") << "the test's user folder";
    struct stat info {};
    ASSERT_EQ(stat(Native(NotepadLinkSocketPath()).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The bits in 077 are the group and others permissions, so none of them may be set on the
    // socket.
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";

    const fs::path a = dir / "甲.txt";
    const fs::path b = dir / "b.txt";
    WriteBytes(a, "first");
    WriteBytes(b, "second");
    // The text starts with spaces, has a blank line between the paths and ends with CRLF. The
    // window must trim and skip these parts, so exactly two files open.
    ASSERT_TRUE(SendPaths(
        u"  " + std::u16string(PathText(a).View()) + u"\r\n\r\n" + std::u16string(PathText(b).View()) + u"\r\n", 35));
    ASSERT_TRUE(WaitFor([&] { return window->DocumentCount() == 2; }));
    EXPECT_EQ(window->DocumentAt(0)->Path, PathText(a)) << "the new page was reused";
    EXPECT_EQ(window->DocumentAt(1)->Path, PathText(b));
    EXPECT_EQ(window->CurrentIndex, 0) << "the first path is selected";
    EXPECT_EQ(window->CurrentEditor()->GetText(), u"first");
    EXPECT_FALSE(fs::exists(Native(NotepadPassedTextPath()))) << "read and deleted";

    // The same message again: no file, nothing opens.
    ASSERT_TRUE(SendPaths(u"", 35));
    // Waits a fixed 200 ms with no condition, because these steps expect nothing to change and so
    // there is no event to wait for.
    const auto settle = [] { WaitWithMessages(nullptr, 200); };
    settle();
    EXPECT_EQ(window->DocumentCount(), 2);

    // Code 1 only raises the window; other codes do nothing.
    window->Hide();
    // Writes the file directly, so that codes 7 and 1 both arrive while a passed-text file exists.
    // The check after code 1 then shows that file was not consumed.
    WriteBytes(Native(NotepadPassedTextPath()), Utf16Le(PathText(dir / "c.txt").View()));
    ASSERT_TRUE(SendPaths(u"", 7));
    settle();
    EXPECT_FALSE(window->IsVisible());
    ASSERT_TRUE(SendPaths(u"", 1));
    ASSERT_TRUE(WaitFor([&] { return window->IsVisible(); }));
    EXPECT_EQ(window->DocumentCount(), 2);
    EXPECT_TRUE(fs::exists(Native(NotepadPassedTextPath()))) << "code 1 leaves the file alone";

    // A text that begins with a byte-order mark keeps it in the first path.
    fs::remove(Native(NotepadPassedTextPath()));
    ASSERT_TRUE(SendPaths(u"\uFEFF" + std::u16string(PathText(b).View()), 35));
    ASSERT_TRUE(WaitFor([&] { return window->DocumentCount() == 3; }));
    EXPECT_EQ(window->CurrentDocument()->Path, u"\uFEFF" + PathText(b)) << "names no file: a page of its own";

    // Destroying the window must write "0\0", a UTF-16LE zero, and remove the socket. The handle
    // file is read by its literal name in the test's "ini" folder.
    window.reset();
    EXPECT_EQ(ReadBytes(dir / "ini" / "已活动的主窗口句柄.txt"), std::string("0\0", 2));
    EXPECT_FALSE(fs::exists(Native(NotepadLinkSocketPath())));
}

TEST_F(StandaloneNotepad, ClosingAsksForEveryTabAndThenWritesZero) {
    TypeAtEnd(*window->CurrentDocument(), "x");
    // IDCANCEL answers the save prompt for the modified tab. Close then returns false and the
    // handle file keeps its nonzero handle.
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    EXPECT_FALSE(window->Close()) << "a Cancel keeps the standalone window";
    EXPECT_NE(ReadBytes(Native(NotepadHandleFilePath())), std::string("0\0", 2));
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO});
    EXPECT_TRUE(window->Close());
    EXPECT_EQ(ReadBytes(Native(NotepadHandleFilePath())), std::string("0\0", 2));
    EXPECT_FALSE(fs::exists(Native(NotepadLinkSocketPath())));
    // Looks up the main section by its bare name. A non-empty value there shows the standalone
    // window stored its settings without a suffix.
    SettingsStore.CurrentSection = CWString::Const(u"主界面");
    EXPECT_FALSE(SettingsStore.GetText(CWString::Const(u"菜单总在最前")).IsEmpty()) << "the section has no suffix";
}

TEST_F(NotepadWindowTest, EmbeddedWindowWritesZeroWhenDestroyedAndAnswers1991) {
    // The default fixture's window is the embedded kind, so neither file is created.
    EXPECT_FALSE(fs::exists(Native(NotepadHandleFilePath()))) << "only a standalone window announces itself";
    EXPECT_FALSE(fs::exists(Native(NotepadLinkSocketPath())));
    const fs::path a = dir / "a.txt";
    WriteBytes(a, "a");
    fs::create_directories(Native(NotepadLinkFolder()));
    WriteBytes(Native(NotepadPassedTextPath()), Utf16Le(PathText(a).View()));
    // Posts 1991 straight to the window handle, not through the socket, because an embedded window
    // has no socket.
    PostWindowMessage(window->GetHandle(), 1991, 35, window->GetHandle());
    ASSERT_TRUE(WaitFor([&] { return window->CurrentDocument()->Path == PathText(a); }));
    ASSERT_TRUE(window->Close());
    // An embedded window also writes the zero handle when it closes.
    EXPECT_EQ(ReadBytes(Native(NotepadHandleFilePath())), std::string("0\0", 2));
}

// A passed-text file that cannot be read stays where it is, with the paths
// it carries; a readable one is read, opened and removed.
TEST_F(NotepadWindowTest, PassedTextFileThatCannotBeReadIsKept) {
    struct Row {
        const char* name;
        fs::perms mode;
        bool read;
    };
    const Row rows[] = {
        {"unreadable", fs::perms::none, false},
        {"readable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
    };
    const fs::path a = dir / "a.txt";
    WriteBytes(a, "a");
    const fs::path passed = Native(NotepadPassedTextPath());
    fs::create_directories(passed.parent_path());
    // Opens up the test folder and the link folder so the unprivileged user can reach and delete
    // the file. Only the file's own mode varies from row to row.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(passed.parent_path(), fs::perms::all); // the file could be removed
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(passed, Utf16Le(PathText(a).View()));
        fs::permissions(passed, row.mode);
        {
            Unprivileged user; // root reads any file
            // The message goes straight to the window, so lParam carries no handle here.
            window->SendMessage(1991, 35, 0);
            PumpMessages();
        }
        // The file is still there exactly when it could not be read, and the page opened exactly
        // when it could.
        EXPECT_EQ(fs::exists(passed), !row.read);
        EXPECT_EQ(window->CurrentDocument()->Path == PathText(a), row.read);
        // Clears any leftover file before the next row writes its own.
        fs::remove(passed);
    }
}

// A window that records every 1991 it is posted (wParam * 1000 + lParam) and
// a socket path in a folder of its own.
class InstanceLinkServerTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so after the call pattern holds the created
        // folder's name.
        char pattern[] = "/tmp/notepad_link_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        socket = PathText(folder / "link.sock");
        ASSERT_TRUE(target.Create(nullptr, 0, 0, 10, 10));
        // The handler gets the received vector's address as its list argument. It packs both
        // parameters into one number, so wParam 35 and lParam 7 record 35007. This stays distinct
        // only while lParam is below 1000.
        target.AnyMessage.Bind(
            [](CBaseObject*, CBaseObject*, std::intptr_t list, unsigned message, std::uintptr_t wParam,
               std::intptr_t lParam) {
                if (message == 1991) {
                    reinterpret_cast<std::vector<std::intptr_t>*>(list)->push_back(
                        static_cast<std::intptr_t>(wParam) * 1000 + lParam);
                }
                return 0;
            },
            receiver, reinterpret_cast<std::intptr_t>(&received));
        target.AttachListener();
    }
    void TearDown() override {
        // Stops listening before the folder and its socket file are removed.
        target.DetachListener();
        fs::remove_all(folder);
    }
    fs::path folder;
    CWString socket;
    CWinControl target;
    std::vector<std::intptr_t> received;
    // Declared after target, so it is constructed after target and destroyed before it.
    CEventReceiverHandle receiver{&target};
};

TEST_F(InstanceLinkServerTest, OneServerPerSocketAndStaleSocketsAreReplaced) {
    {
        InstanceLinkServer first;
        // Listen takes the socket path, the window to post to and the one message number it
        // forwards.
        ASSERT_TRUE(first.Listen(socket, target.GetHandle(), 1991));
        InstanceLinkServer second;
        EXPECT_FALSE(second.Listen(socket, target.GetHandle(), 1991)) << "a running server is left alone";
        EXPECT_TRUE(SendInstanceLinkMessage(socket, 1991, 35, 7));
        // The send still reports success even though the server drops the message, so true only
        // means the line was delivered. The single entry in received shows the 1234 line was not
        // posted.
        EXPECT_TRUE(SendInstanceLinkMessage(socket, 1234, 35, 8)); // not the link's message: dropped
        ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<std::intptr_t>{35007});
    }
    // With the server gone, the send fails instead of reporting success.
    EXPECT_FALSE(SendInstanceLinkMessage(socket, 1991, 1, 1, 200)) << "nobody listens any more";
    // A socket file whose server died is taken over.
    WriteBytes(folder / "link.sock", "");
    InstanceLinkServer third;
    EXPECT_TRUE(third.Listen(socket, target.GetHandle(), 1991));
    third.Close();
}

// The wire as a sender may use it: a line in two writes, two lines in one,
// and a line that never ends (cut off without harm to the next sender). Only
// this user may connect.
TEST_F(InstanceLinkServerTest, LinesArriveWholeAndTheSocketIsTheUsersOnly) {
    InstanceLinkServer server;
    ASSERT_TRUE(server.Listen(socket, target.GetHandle(), 1991));
    struct stat status {};
    ASSERT_EQ(stat((folder / "link.sock").c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The mode must be exactly owner read and write: 0600.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Connects by hand, bypassing SendInstanceLinkMessage, so the tests can control how bytes are
    // split across writes.
    const auto connectRaw = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (folder / "link.sock").c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    const auto send = [](int fd, std::string_view bytes) {
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    const int split = connectRaw();
    // The first write holds one whole line and the start of a second. Only the whole line may be
    // posted, which is why one entry is awaited.
    send(split, "1991 1 2\n1991 3");
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
    // A line may also end with "\r\n".
    send(split, " 4\r\n");
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    // Each line is the message number, wParam and lParam separated by spaces, so "1991 1 2"
    // records 1002 and "1991 3 4" records 3004.
    EXPECT_EQ(received, (std::vector<std::intptr_t>{1002, 3004}));
    ::close(split);

    const int endless = connectRaw();
    // Sends 200 digits with no newline. The server must close this connection, which poll reports
    // as readable and read as end of file, returning 0.
    send(endless, std::string(200, '7'));
    char byte = 0;
    ASSERT_TRUE(WaitFor([&] {
        pollfd entry{endless, POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1 && ::read(endless, &byte, 1) == 0;
    })) << "a line without an end is cut off";
    ::close(endless);
    // After that cut-off, an ordinary sender still gets through to the same server.
    EXPECT_TRUE(SendInstanceLinkMessage(socket, 1991, 5, 6));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received.back(), 5006);
    server.Close();
    EXPECT_FALSE(fs::exists(folder / "link.sock")) << "closing removes the socket";
}

// ---- The ".txt" association --------------------------------------------------

class TxtAssociation : public StandaloneNotepad {
protected:
    // Points XDG_DATA_HOME, XDG_CONFIG_HOME and HOME into the test folder, so the association is
    // written there and the last check can see that HOME stays untouched.
    void SetUp() override {
        StandaloneNotepad::SetUp();
        SaveVariable("XDG_DATA_HOME", dir / "data");
        SaveVariable("XDG_CONFIG_HOME", dir / "config");
        SaveVariable("HOME", dir / "home");
    }
    void TearDown() override {
        // Restores each variable to its earlier value, or unsets it if it had none, before the
        // base fixture tears down.
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        StandaloneNotepad::TearDown();
    }
    void SaveVariable(const char* name, const fs::path& value) {
        const char* old = getenv(name);
        // nullopt records that the variable was unset before the test.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(TxtAssociation, CheckingWritesTheEntryAndUncheckingRestoresThePreviousDefault) {
    const fs::path mimeapps = dir / "config" / "mimeapps.list";
    fs::create_directories(mimeapps.parent_path());
    const std::string before = "[Default Applications]\n"
                               "text/plain=org.gnome.TextEditor.desktop;\n"
                               "image/png=viewer.desktop;\n"
                               "\n"
                               "[Added Associations]\n"
                               "text/plain=org.gnome.TextEditor.desktop;\n";
    WriteBytes(mimeapps, before);

    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    EXPECT_TRUE(window->Menus.IsChecked(kCmdDefaultForTxt));
    const fs::path entry = dir / "data" / "applications" / "yimingfang-notepad.desktop";
    const std::string text = ReadBytes(entry);
    const std::string exec = QuoteDesktopExecArgument(GetExecutablePath()).ToUtf8();
    // Exec must be the quoted executable path followed by %f, the desktop-entry field code for a
    // single file argument.
    EXPECT_NE(text.find("Exec=" + exec + " %f\n"), std::string::npos) << text;
    EXPECT_EQ(exec.front(), '"');
    EXPECT_NE(text.find("MimeType=text/plain;\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    // The notepad's entry goes first in both sections, the earlier entries after it are kept, and
    // image/png is untouched.
    EXPECT_EQ(ReadBytes(mimeapps), "[Default Applications]\n"
                                   "text/plain=yimingfang-notepad.desktop;\n"
                                   "image/png=viewer.desktop;\n"
                                   "\n"
                                   "[Added Associations]\n"
                                   "text/plain=yimingfang-notepad.desktop;org.gnome.TextEditor.desktop;\n");
    SettingsStore.CurrentSection = CWString::Const(u"主界面");
    EXPECT_TRUE(SettingsStore.GetBool(CWString::Const(u"菜单默认打开TXT文件"), false)) << "stored without suffix";

    // Installed again (a second check after a lost uncheck): the first default is kept.
    InstallDefaultApplication(CWString::Const(kNotepadDesktopEntryId), CWString::Const(u"n"), CWString::Const(u"x"),
                              CWString::Const(u"text/plain"));
    // Unchecking restores the default saved by the first check, not the one saved by the extra
    // install, so mimeapps.list matches its original text byte for byte.
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    EXPECT_FALSE(window->Menus.IsChecked(kCmdDefaultForTxt));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(ReadBytes(mimeapps), before);
    EXPECT_FALSE(fs::exists(dir / "home")) << "nothing outside the XDG folders";
}

TEST_F(TxtAssociation, WithoutAnEarlierDefaultUncheckingLeavesNone) {
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    const fs::path mimeapps = dir / "config" / "mimeapps.list";
    EXPECT_NE(ReadBytes(mimeapps).find("text/plain=yimingfang-notepad.desktop;"), std::string::npos);
    // The user chose another default meanwhile: unchecking leaves it.
    const std::string chosen = "[Default Applications]\ntext/plain=other.desktop;\n";
    WriteBytes(mimeapps, chosen);
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    // The default is no longer the notepad's, so unchecking leaves the file exactly as the user
    // wrote it.
    EXPECT_EQ(ReadBytes(mimeapps), chosen);

    // Checking and unchecking once more must end with the user's chosen default as the only line.
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt);
    EXPECT_EQ(ReadBytes(mimeapps), "[Default Applications]\n"
                                   "text/plain=other.desktop;\n");
}

TEST(DesktopEntryQuoting, ExecArgumentsAreQuotedAsTheDesktopEntryRulesAsk) {
    // Each row gives a path and its expected Exec form. The path is wrapped in double quotes, a
    // backslash is put before each ", `, $ and \, and each % is doubled. For example, "/100%/x"
    // becomes "\"/100%%/x\"".
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"/usr/bin/yimingfang", u"\"/usr/bin/yimingfang\""},
        {u"/opt/巧纶 易名坊/yimingfang", u"\"/opt/巧纶 易名坊/yimingfang\""},
        {u"/a\"b`c$d\\e", u"\"/a\\\"b\\`c\\$d\\\\e\""},
        {u"/100%/x", u"\"/100%%/x\""},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(QuoteDesktopExecArgument(CWString(in)), CWString(out));
    }
}

} // namespace
