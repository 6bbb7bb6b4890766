// The UI utility functions: title hints, waits on the clock seams, opening
// addresses, window texts and rectangles, searches, menu checks, key state,
// and the hooks the core library calls through.
#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/MessageBoxBuild.h"
#include "base/ui/rg_CaiChanLei.h"
#include "controls/FailureList.h"
#include "controls/UiUtilities.h"
#include "core/UiHooks.h"
#include "tests/support/LineBreaks.h"
#include "tests/support/MessageBoxLines.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Before each test, no title is saved and no earlier message box recordings are left. Boxes are
// scripted with an empty answer list, and a created form shows the base title. TearDown clears the
// global main window pointer and the saved title, so no test sees another's main window.
class TitleHintTest : public testing::Test {
protected:
    void SetUp() override {
        // Cleared so that a title saved by an earlier test is not the one an empty hint restores.
        ui_utilities_detail::ForgetSavedTitle();
        // Scripting routes message boxes to the seam, where they are recorded, not shown; the
        // following Take discards anything recorded before.
        rg_ui::seams::ScriptMessageBoxAnswers({});
        (void)rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_TRUE(form.CreateForm());
        form.SetCaption(u"巧纶·易名坊");
    }
    void TearDown() override {
        // MainWindowPointer is global, and access objects live only inside a test, so it must not
        // outlive them.
        MainWindowPointer = nullptr;
        ui_utilities_detail::ForgetSavedTitle();
        rg_ui::seams::StopScriptingMessageBoxes();
    }
    CWinForm form;
};

// The rows run in order on one form, so each expected caption also proves that the earlier hint
// was replaced, not appended. A wait prefix appears only for a positive number, and its text is
// kept as written: "2.50" is not reformatted. Zero, negative and non-numeric wait texts give the
// plain hint.
TEST_F(TitleHintTest, HintsReplaceEachOtherAndAnEmptyHintRestoresTheTitle) {
    // The access object wraps the form as the main window that SetTitleHint reaches through
    // MainWindowPointer.
    rg_FormMainWindowAccess access(form);
    MainWindowPointer = &access;
    struct Row {
        const char* name;
        const char16_t* hint;
        const char16_t* wait;
        const char16_t* title;
    };
    const Row rows[] = {
        {"first hint", u"正在读取", u"", u"巧纶·易名坊 - 正在读取"},
        {"second hint replaces it", u"完成", u"", u"巧纶·易名坊 - 完成"},
        {"wait seconds in front", u"重命名", u"3", u"巧纶·易名坊 - 等待 3 秒后，重命名"},
        {"wait text kept as written", u"重命名", u"2.50", u"巧纶·易名坊 - 等待 2.50 秒后，重命名"},
        {"zero wait: no prefix", u"重命名", u"0", u"巧纶·易名坊 - 重命名"},
        {"negative wait: no prefix", u"重命名", u"-2", u"巧纶·易名坊 - 重命名"},
        {"no number: no prefix", u"重命名", u"abc", u"巧纶·易名坊 - 重命名"},
        {"empty hint: plain title", u"", u"", u"巧纶·易名坊"},
    };
    for (const Row& row : rows) {
        SetTitleHint(row.hint, row.wait);
        EXPECT_EQ(form.GetCaption(), CWString(row.title)) << row.name;
    }
    // With a main window set, setting hints shows no notice box at all.
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

// MainWindowPointer is null here, as every TearDown leaves it. The hint then records exactly one
// information box and leaves the caption alone.
TEST_F(TitleHintTest, WithoutMainWindowItShowsTheNoticeAndChangesNoTitle) {
    SetTitleHint(u"正在读取", u"");
    EXPECT_EQ(form.GetCaption(), CWString(u"巧纶·易名坊"));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"还没有设置主窗口指针，无法设置标题提示"));
    EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
    // Masking with 0xF0 keeps only the icon bits of the box type, so the button bits do not affect
    // the check.
    EXPECT_EQ(boxes[0].Type & 0xF0u, MB_ICONINFORMATION);
}

// A clock that moves only when the waiter sleeps.
class WaitTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock returns `now`, and the sleeper records each requested step and advances `now`
        // by it. Time therefore passes only when WaitWithMessages sleeps, which makes its steps
        // exact.
        SetClockForTests([this] { return now; });
        SetSleeperForTests([this](int ms) {
            steps.push_back(ms);
            now += static_cast<std::uint64_t>(ms);
        });
        // The pump counts its calls and, once stopAfterPumps is positive and reached, sets the
        // stop flag a wait can be given.
        SetMessagePumpForTests([this] {
            ++pumps;
            if (stopAfterPumps > 0 && pumps == stopAfterPumps) {
                stop.Value = true;
            }
        });
    }
    void TearDown() override {
        ResetClockAndSleeperForTests();
        // Passing an empty function puts the real message pump back.
        SetMessagePumpForTests({});
    }
    std::uint64_t now = 1000;
    std::vector<int> steps;
    int pumps = 0;
    // Zero means the stop flag is never set by the pump.
    int stopAfterPumps = 0;
    rg_LuoJiXingLei stop;
};

// A wait sleeps in steps until the clock has moved at least the whole wait, so it can overshoot by
// less than one step. A 7 ms wait takes three 3 ms steps (9 ms), and a 25 ms wait takes three 10
// ms steps (30 ms). Zero or negative waits return without sleeping.
TEST_F(WaitTest, StepsFollowTheWholeWait) {
    struct Row {
        const char* name;
        std::int64_t ms;
        std::vector<int> steps;
    };
    const Row rows[] = {
        {"zero returns at once", 0, {}},
        {"negative returns at once", -5, {}},
        {"short wait in 3 ms steps", 7, {3, 3, 3}},
        {"long wait in 10 ms steps", 25, {10, 10, 10}},
    };
    for (const Row& row : rows) {
        steps.clear();
        pumps = 0;
        // Taken per row, because `now` keeps advancing across rows.
        const std::uint64_t start = now;
        WaitWithMessages(row.ms);
        EXPECT_EQ(steps, row.steps) << row.name;
        // Messages are pumped once after each sleep, so the pump count equals the number of steps.
        EXPECT_EQ(pumps, static_cast<int>(row.steps.size())) << row.name << ": messages after every step";
        if (row.ms > 0) {
            EXPECT_GE(now - start, static_cast<std::uint64_t>(row.ms)) << row.name;
        }
    }
}

// The flag set by the second pump is seen before a third sleep, so only 20 of the 250 ms pass.
TEST_F(WaitTest, AStopFlagEndsTheWaitWithinOneStep) {
    stopAfterPumps = 2;
    WaitWithMessages(250, stop);
    EXPECT_EQ(steps, (std::vector<int>{10, 10}));
}

class OpenAddressTest : public testing::Test {
protected:
    void SetUp() override {
        // While recording is on, opener calls go to the seam's record, which reports success
        // unless a result is set.
        rg_ui::seams::RecordOpenerCalls(true);
        (void)rg_ui::seams::TakeRecordedOpenerCalls();
        rg_ui::seams::ScriptMessageBoxAnswers({});
        (void)rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        rg_ui::seams::RecordOpenerCalls(false);
        rg_ui::seams::StopScriptingMessageBoxes();
    }
};

// Spaces, query characters, "$(...)", semicolons and a tilde all reach the opener exactly as
// given. The parameters stay one string, and each successful open returns 1 without any notice.
TEST_F(OpenAddressTest, AddressesAndParametersReachTheOpenerUnchanged) {
    EXPECT_EQ(OpenAddress(u"https://example.com/a b?q=1&x=$(id)", u""), 1);
    EXPECT_EQ(OpenAddress(u"/tmp/some folder/a;b.txt", u"--flag; rm -rf ~"), 1);
    const auto calls = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].File, CWString(u"https://example.com/a b?q=1&x=$(id)"));
    EXPECT_EQ(calls[1].File, CWString(u"/tmp/some folder/a;b.txt"));
    EXPECT_EQ(calls[1].Parameters, CWString(u"--flag; rm -rf ~")) << "one argument, never a command line";
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

// Each row sets the result the recorded opener reports. Codes 2 and 31 and kOpenerFailed each have
// their own reason text, while an unlisted code such as 0 is shown as a plain error code. A web
// address points the user to the browser, and a local path to the file manager.
TEST_F(OpenAddressTest, AFailedOpenReportsFailureWithTheNoticeAndTheClipboard) {
    struct Row {
        const char* name;
        const char16_t* address;
        int result;
        const char16_t* reason;
        const char16_t* place;
    };
    const Row rows[] = {
        {"local path", u"/no/such/file.txt", 2, u"文件不存在", u"文件管理器"},
        {"no program", u"/tmp/a.unknown", 31, u"没有能打开它的程序", u"文件管理器"},
        {"opener failed", u"/tmp/a.txt", rg_ui::kOpenerFailed, u"打开程序报告失败", u"文件管理器"},
        {"web address", u"https://example.invalid/page", 0, u"错误代码 0", u"浏览器"},
    };
    for (const Row& row : rows) {
        rg_ui::seams::SetRecordedOpenerResult(row.result);
        // A failed open returns 0, shows one information box and leaves the address on the
        // clipboard.
        EXPECT_EQ(OpenAddress(row.address, u""), 0) << row.name;
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes[0].Text, CWString(u"打开失败：") + row.address + u"\r\n" + row.reason +
                                     u"\r\n\r\n已将该地址复制，请手动到" + row.place + u"粘贴打开！")
            << row.name;
        EXPECT_EQ(boxes[0].Caption, CWString(u"信息:")) << row.name;
        EXPECT_EQ(boxes[0].Type & 0xF0u, MB_ICONINFORMATION) << row.name;
        EXPECT_EQ(rg_ui::GetClipboardText(), CWString(row.address)) << row.name;
    }
}

// ApplyVersionToTitle replaces every bracketed version token in the caption with the version text,
// and leaves a caption without the token unchanged.
TEST(WindowTexts, VersionTokenTextsAndRectangles) {
    CWinForm form;
    form.Move(100, 80, 300, 200);
    ASSERT_TRUE(form.CreateForm());
    form.SetCaption(u"巧纶·易名坊 v[版本名称] ([版本名称])");
    ApplyVersionToTitle(form.GetHandle());
    EXPECT_EQ(GetWindowTextOf(form.GetHandle()), CWString(u"巧纶·易名坊 v3.5.0.0 (3.5.0.0)"));
    form.SetCaption(u"记事本");
    ApplyVersionToTitle(form.GetHandle());
    EXPECT_EQ(GetWindowTextOf(form.GetHandle()), CWString(u"记事本"));

    CWinControl child;
    ASSERT_TRUE(child.Create(&form, 10, 20, 30, 40));
    // With the third argument true, the rectangle is relative to the parent. A child created at
    // 10,20 with size 30×40 gives Right = 10 + 30 = 40 and Bottom = 20 + 40 = 60.
    const rg_JuXingLei relative = GetWindowRectangle(child.GetHandle(), false, true);
    EXPECT_EQ(relative.Left, 10);
    EXPECT_EQ(relative.Top, 20);
    EXPECT_EQ(relative.Right, 40);
    EXPECT_EQ(relative.Bottom, 60);
    // Screen coordinates depend on where the form is placed, so only the size is checked.
    const rg_JuXingLei screen = GetWindowRectangle(child.GetHandle(), false, false);
    EXPECT_EQ(screen.GetWidth(), 30);
    EXPECT_EQ(screen.GetHeight(), 40);

    // A handle naming no window yields an empty text and an empty rectangle instead of failing.
    EXPECT_EQ(GetWindowTextOf(999999), CWString());
    EXPECT_TRUE(GetWindowRectangle(999999, true, true).IsEmpty());
}

// FindUnescaped returns the index of the first match at or after start that has no backslash
// directly before it. The backslash counts even when it is itself escaped: in a\\[b the "[" at
// index 3 follows a backslash, so the result is -1. Ignoring case, x\ABab skips "AB" at 2, which
// follows a backslash, and matches "ab" at 4.
TEST(FindUnescaped, Table) {
    struct Row {
        const char* name;
        const char16_t* text;
        const char16_t* what;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Row rows[] = {
        {"escaped first, plain second", u"a\\[b[c", u"[", 0, false, 4},
        {"occurrence at 0 at once", u"[ab", u"[", 0, false, 0},
        {"only escaped occurrence", u"ab\\[c", u"[", 0, false, -1},
        {"escaped backslash still disqualifies", u"a\\\\[b", u"[", 0, false, -1},
        {"from a later start", u"[a[b", u"[", 1, false, 2},
        {"not found", u"abc", u"[", 0, false, -1},
        {"ignoring case", u"x\\ABab", u"AB", 0, true, 4},
        {"case counts", u"abAB", u"AB", 0, false, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FindUnescaped(row.text, row.what, row.start, row.ignoreCase), row.expected) << row.name;
    }
}

// The result is the start of the last match that ends at or before start. In "abXYXY", matches
// begin at 2 and 4, so start 6 gives 4. Start 5 gives 2, because the match at 4 ends at 6. A start
// past the end acts like the block's size, and a negative start, an empty pattern or empty data
// give -1.
TEST(FindBytesBackward, Table) {
    const CMemBlock data("abXYXY", 6);
    const CMemBlock pattern("XY", 2);
    struct Row {
        const char* name;
        int start;
        int expected;
    };
    const Row rows[] = {
        {"whole block", 6, 4},      {"match must end within start", 5, 2}, {"too short", 1, -1},
        {"negative start", -1, -1}, {"start past the end", 100, 4},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FindBytesBackward(data, pattern, row.start), row.expected) << row.name;
    }
    EXPECT_EQ(FindBytesBackward(data, CMemBlock(), 6), -1) << "empty pattern";
    EXPECT_EQ(FindBytesBackward(CMemBlock(), pattern, 6), -1) << "empty data";
}

// A menu definition in the form SetMenuDefinition reads, with items whose ids are 20023 and 20028.
const char16_t kMenuText[] = u"2\n"
                             u"0\n文件\n文件\n20023\n\n\n0\n0\n0\n0\n0\n-1\n"
                             u"1\n自动换行\n自动换行\n20028\n\n\n0\n0\n0\n0\n0\n-1\n";

// ToggleMenuCheck returns the item's new check state, 1 after checking and 0 after clearing. An
// unknown id, or a form without a menu, returns 0.
TEST(ToggleMenuCheck, FlipsTheMarkAndLeavesUnknownItems) {
    rg_CaiChanLei menu;
    menu.SetMenuDefinition(kMenuText);
    CWinForm form;
    form.SetWindowMenu(&menu);
    EXPECT_EQ(ToggleMenuCheck(20028, form), 1);
    EXPECT_TRUE(menu.IsChecked(20028));
    EXPECT_EQ(ToggleMenuCheck(20028, form), 0);
    EXPECT_FALSE(menu.IsChecked(20028));
    EXPECT_EQ(ToggleMenuCheck(4711, form), 0);
    CWinForm withoutMenu;
    EXPECT_EQ(ToggleMenuCheck(20028, withoutMenu), 0);
}

// IsKeyDown reads the key state twice and uses only the second reading. The first call consumes
// answers 1 then 0 and returns 0; the second consumes 0 then 1 and returns 1.
TEST(IsKeyDown, OnlyTheSecondAnswerCounts) {
    std::vector<int> answers = {1, 0, 0, 1};
    std::size_t next = 0;
    // Once the scripted answers run out, every reading is 0.
    rg_ui::SetKeyStateForTests([&](int) { return next < answers.size() ? answers[next++] : 0; });
    EXPECT_EQ(IsKeyDown(VK_SHIFT), 0) << "a press seen since the last call alone is not down";
    EXPECT_EQ(IsKeyDown(VK_SHIFT), 1);
    rg_ui::SetKeyStateForTests({});
}

TEST(BringWindowToFront, RestoresAMinimisedFormAndKeepsItsTopmostSetting) {
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    form.SetTopMost(true);
    form.Show();
    form.Minimize();
    // The state change is waited for while messages are pumped, up to 5000 ms, before the restore
    // is tried.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return form.GetShowState() == kShowMinimized; }, 5000));
    BringWindowToFront(form);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return form.GetShowState() == kShowNormal; }, 5000));
    EXPECT_TRUE(form.IsTopMost());
    EXPECT_TRUE(form.IsVisible());

    CWinForm hidden;
    ASSERT_TRUE(hidden.CreateForm());
    hidden.Hide();
    BringWindowToFront(hidden);
    EXPECT_FALSE(hidden.IsVisible()) << "a form that is not visible stays as it is";
}

TEST(CoreUiHooks, InstallingPutsTheRealCallsBehindTheHooks) {
    // Empty hooks make HasMainWindow false, which shows the hooks themselves decide. After
    // InstallCoreUiHooks, each ui_hooks call below reaches the utility tested earlier in this
    // file.
    SetUiHooks(UiHooks{});
    EXPECT_FALSE(ui_hooks::HasMainWindow());
    InstallCoreUiHooks();

    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    form.SetCaption(u"主窗口");
    // Forgotten so that this form's caption is the title an empty hint restores.
    ui_utilities_detail::ForgetSavedTitle();
    rg_FormMainWindowAccess access(form);
    MainWindowPointer = &access;
    EXPECT_TRUE(ui_hooks::HasMainWindow());
    ui_hooks::SetTitleHint(u"正在读取子目录：/tmp", u"");
    EXPECT_EQ(form.GetCaption(), CWString(u"主窗口 - 正在读取子目录：/tmp"));
    ui_hooks::SetTitleHint(u"", u"");
    EXPECT_EQ(form.GetCaption(), CWString(u"主窗口"));

    rg_ui::seams::RecordOpenerCalls(true);
    (void)rg_ui::seams::TakeRecordedOpenerCalls();
    EXPECT_EQ(ui_hooks::OpenAddress(u"/tmp", u""), 1);
    EXPECT_EQ(rg_ui::seams::TakeRecordedOpenerCalls().size(), 1u);
    rg_ui::seams::RecordOpenerCalls(false);

    // Scripted answers are used in order: IDNO for the unowned box, then IDYES for the owned one.
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO, IDYES});
    EXPECT_EQ(ui_hooks::ShowMessageBox(u"问题", u"信息:", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(ui_hooks::ShowOwnedMessageBox(form.GetHandle(), u"问题", u"信息:", MB_YESNOCANCEL), IDYES);
    rg_ui::seams::StopScriptingMessageBoxes();

    // The scripted path comes back as the chosen file, and the recorded dialog shows that the Save
    // flag and title passed through.
    rg_ui::seams::ScriptFileDialogAnswers({{CWString(u"/tmp/list.txt")}});
    SaveFileDialogRequest request;
    request.Title = u"导出";
    request.Filter = u"文本文件|*.txt";
    EXPECT_EQ(ui_hooks::ShowSaveFileDialog(&form, request), CWString(u"/tmp/list.txt"));
    const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].Save);
    EXPECT_EQ(dialogs[0].Title, CWString(u"导出"));
    rg_ui::seams::StopScriptingFileDialogs();

    // The pointer, saved title and hooks are cleared so later tests start without this form.
    MainWindowPointer = nullptr;
    EXPECT_FALSE(ui_hooks::HasMainWindow());
    ui_utilities_detail::ForgetSavedTitle();
    SetUiHooks(UiHooks{});
}

// A listed name shows its line breaks, line separators and other control
// characters spelt out, so a name cannot add a line of its own to a failure
// summary, in its text or in the box that shows it.
TEST(FailureSummary, ANameCannotFakeALineOfTheSummary) {
    FailureList failed;
    // The text starts with two line breaks and a head line, then one "name：reason" line. The CR LF
    // inside the name is shown as two code point marks, so the entry stays on one line.
    failed.Add(CWString(u"/data/a.txt\r\n/data/b.txt：已复制"), CWString(u"没有权限"));
    EXPECT_EQ(failed.Text(),
              CWString(u"\r\n\r\n失败的文件及原因：\r\n/data/a.txt〈U+000D〉〈U+000A〉/data/b.txt：已复制：没有权限"));

    // Line separator, paragraph separator, next line and a bare LF. The expected line is built
    // with ShownName, so only its single-line result is relied on.
    const char16_t* const names[] = {u"/data/a.txt\u2028/data/b.txt：已复制", u"/data/a.txt\u2029/data/b.txt：已复制",
                                     u"/data/a.txt\u0085/data/b.txt：已复制", u"/data/a.txt\n/data/b.txt：已复制"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(CWString(name).ToUtf8());
        FailureList one;
        one.Add(CWString(name), CWString(u"没有权限"));
        const CWString line = ShownName(CWString(name)) + u"：没有权限";
        EXPECT_EQ(one.Text(), u"\r\n\r\n失败的文件及原因：\r\n" + line);
        rg_ui::seams::TakeRecordedMessageBoxes(); // none of an earlier test's
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        EXPECT_TRUE(ShowFailureSummary(nullptr, CWString(u"改名完成。"), one));
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::StopScriptingMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, u"改名完成。\r\n\r\n失败的文件及原因：\r\n" + line);
        // The message, an empty line, the head and one entry are joined by exactly three breaks; a
        // break kept from a name would add a fourth.
        EXPECT_EQ(CountLineBreaks(boxes[0].Text.View()), 3) << "four lines, one of them empty";
    }
}

// A move that failed on an entry inside its folder (one the user's program
// deleted while the folder was copied) names that entry, not the folder,
// which is there; one that left its source beside the source's name, taken
// meanwhile, says where.
TEST(FailureSummary, AFailureAboutAnEntryInsideNamesItAndAKeptSourceSaysWhere) {
    FailureList failed;
    // gone.path lies inside the folder, so the line names that entry and its reason, not
    // /data/proj. For kept, the reason ends with kept.path, the place where the source was left.
    FileResult gone{FileStatus::NotFound, ENOENT};
    gone.path = CWString(u"/data/proj/sub/d.txt");
    failed.Add(CWString(u"/data/proj"), gone);
    FileResult kept{FileStatus::SourceKept, EEXIST};
    kept.path = CWString(u"/data/下载 (2)");
    failed.Add(CWString(u"/data/下载"), kept);
    EXPECT_EQ(failed.Text(),
              CWString(u"\r\n\r\n失败的文件及原因：\r\n/data/proj/sub/d.txt：文件或文件夹不存在\r\n/data/下载："
                       u"已复制到新位置，但原文件无法删除（同名的文件或文件夹已存在），留下的文件在 /data/下载 (2)"));
}

// Rows done with something the user is told (a file another program still
// holds open) follow the failures under a head of their own, the first
// kListed of them, and make the box appear also where nothing failed.
TEST(FailureSummary, RowsDoneWithANoteFollowTheFailuresAndShowTheBoxOnTheirOwn) {
    // row(k) appends k to the path, giving /data/proj0, /data/proj1 and so on.
    const auto row = [](int k) {
        CWString path(u"/data/proj");
        path.AppendInt(k);
        return path;
    };
    FailureList noted;
    // Two more notes than kListed are added, so the text lists the first kListed and ends with a
    // count of the 2 left out.
    for (int k = 0; k < FailureList::kListed + 2; ++k) {
        noted.AddNote(row(k), CWString(u"已完成，但另一个程序仍打开着它"));
    }
    // IsEmpty counts failures only, so notes alone leave it true.
    EXPECT_TRUE(noted.IsEmpty()) << "no failure";
    CWString lines;
    for (int k = 0; k < FailureList::kListed; ++k) {
        lines += u"\r\n" + row(k) + u"：已完成，但另一个程序仍打开着它";
    }
    EXPECT_EQ(noted.Text(), u"\r\n\r\n已完成，但请留意：" + lines + u"\r\n……另有 2 个未列出");
    rg_ui::seams::TakeRecordedMessageBoxes(); // none of an earlier test's
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    // With notes and no failure, the summary box is still shown and the call returns true.
    EXPECT_TRUE(ShowFailureSummary(nullptr, CWString(u"共 12 个文件，移动成功了 12 个。"), noted));
    EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().size(), 1u);
    rg_ui::seams::StopScriptingMessageBoxes();

    FailureList both;
    both.AddNote(CWString(u"/data/done"), CWString(u"已完成，但另一个程序仍打开着它"));
    both.Add(CWString(u"/data/failed"), CWString(u"没有权限"));
    // Failures come first, and notes follow under their own head after a blank line, whatever the
    // order they were added in.
    EXPECT_EQ(both.Text(),
              CWString(u"\r\n\r\n失败的文件及原因：\r\n/data/failed：没有权限\r\n\r\n已完成，但请留意：\r\n/"
                       u"data/done：已完成，但另一个程序仍打开着它"));
}

// A name of spaces, or a path wider than the box, could make the summary's
// box break a line where the name decides: its own text would start a line
// as if the program wrote it, and a reason would be cut off its file. Each
// line of the summary is one line of its box, ending with its whole reason.
TEST(FailureSummary, ANameOfManySpacesOrALongPathKeepsTheSummarysLines) {
    // Thirty long segments make a path wider than the message box.
    CWString deep(u"/home/u");
    for (int i = 0; i < 30; ++i) {
        deep += u"/很长的文件夹名称_";
        deep.AppendInt(i);
    }
    struct Row {
        const char* what;
        CWString name;
        CWString reason;
    };
    const Row rows[] = {
        {"spaces",
         CWString(u"/home/u/旧照片") + CWString(std::u16string(120, u' ')) + u"(空文件夹，删除不影响任何文件)",
         CWString(u"没有权限")},
        {"ideographic spaces",
         CWString(u"/home/u/旧照片") + CWString(std::u16string(60, u'\u3000')) + u"(空文件夹，删除不影响任何文件)",
         CWString(u"没有权限")},
        {"a long path", deep + u"/报告 2023.txt", CWString(u"同名的文件或文件夹已存在")},
        {"a short path", CWString(u"/home/u/a.txt"), CWString(u"不是普通文件")},
    };
    FailureList failed;
    for (const Row& row : rows) {
        failed.Add(row.name, row.reason);
    }
    rg_ui::seams::TakeRecordedMessageBoxes(); // none of an earlier test's
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    EXPECT_TRUE(ShowFailureSummary(nullptr, CWString(u"总共有 4 个文件要删除，成功了 0 个，失败了 4 个"), failed));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    rg_ui::seams::StopScriptingMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The recorded text is rebuilt into the message box that would have been shown and measured as
    // laid out, so wrapping is checked as the user would see it.
    const auto box = rg_ui::detail::BuildMessageBox(nullptr, boxes[0].Text, boxes[0].Caption, boxes[0].Type);
    const MessageBoxLines shown = MeasureMessageBox(*box);
    ExpectBoxKeepsItsLines(shown);
    // The message, an empty line and the head come first, then exactly one laid-out line per row.
    ASSERT_EQ(shown.Lines.size(), 3 + static_cast<qsizetype>(std::size(rows)));
    EXPECT_EQ(shown.Lines[0], QStringLiteral("总共有 4 个文件要删除，成功了 0 个，失败了 4 个"));
    EXPECT_EQ(shown.Lines[2], QStringLiteral("失败的文件及原因："));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        const QString line = shown.Lines[3 + static_cast<qsizetype>(i)];
        const QString reason = QString::fromStdU16String(rows[i].reason.ToU16());
        EXPECT_TRUE(line.endsWith(QStringLiteral("：") + reason)) << line.toStdString();
        const QString name = QString::fromStdU16String(rows[i].name.ToU16());
        // Each row must start with the beginning of its own name, so no wrapped piece of a name
        // starts a row.
        EXPECT_TRUE(line.startsWith(name.left(8))) << line.toStdString();
    }
}

} // namespace
