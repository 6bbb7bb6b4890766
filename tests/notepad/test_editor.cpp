// The notepad's editor wrapper on a real (offscreen) Scintilla window: its
// set-up, the line-number margin, its two events, the text operations and
// the right-click menu through the window layer's menu-tracking seam.
#include "base/CMemBlock.h"
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/Application.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Upper bound for every wait on the component's queued notifications in this file.
constexpr int kDeadlineMs = 5000;

// Getters the wrapper itself never needs.
constexpr unsigned SCI_GETCODEPAGE = 2137;
constexpr unsigned SCI_GETMARGINTYPEN = 2241;
constexpr unsigned SCI_GETMARGINWIDTHN = 2243;
constexpr unsigned SCI_GETMARGINMASKN = 2245;
constexpr unsigned SCI_GETMARGINBACKN = 2251;
constexpr unsigned SCI_STYLEGETFORE = 2481;
constexpr unsigned SCI_STYLEGETBACK = 2482;
constexpr unsigned SCI_STYLEGETFONT = 2486;
constexpr unsigned SCI_STYLEGETSIZEFRACTIONAL = 2062;
constexpr unsigned SCI_GETCARETLINEVISIBLE = 2095;
constexpr unsigned SCI_GETCARETLINEBACK = 2097;
constexpr unsigned SCI_GETCARETLINEVISIBLEALWAYS = 2654;
constexpr unsigned SCI_GETSCROLLWIDTHTRACKING = 2517;
constexpr unsigned SCI_DOCUMENTEND = 2318;
constexpr unsigned SCI_GETUNDOCOLLECTION = 2019;
constexpr unsigned SCI_GETFIRSTVISIBLELINE = 2152;
constexpr unsigned SCI_GETDOCUMENTOPTIONS = 2379;
constexpr int SC_DOCUMENTOPTION_STYLES_NONE = 0x1;

// The menu's commands in the order used by States and by the state strings in
// MenuItemStatesFollowTheEditor.
const std::vector<int> kItemIds = {kEditorMenuCopy, kEditorMenuPaste,     kEditorMenuCut,     kEditorMenuDelete,
                                   kEditorMenuUndo, kEditorMenuSelectAll, kEditorMenuCopyAll, kEditorMenuPasteAll};

// One letter per item, in menu order: E enabled, - grey.
std::string States(rg_CaiChanLei& menu) {
    std::string s;
    for (int id : kItemIds) {
        s += menu.IsDisabled(id) ? '-' : 'E';
    }
    return s;
}

// SCI_STYLEGETFONT writes the font name into a caller buffer; the zeroed 128 bytes keep a shorter
// name terminated for the std::string conversion.
std::string StyleFont(rg_QiaolunHuoHuaBianJiKuang1& editor, int style) {
    char buffer[128] = {};
    editor.SendEditor(SCI_STYLEGETFONT, static_cast<std::uintptr_t>(style), buffer);
    return buffer;
}

// The width of the widest number with as many digits as `lines`, in the
// line-number style as the component measures it.
int WidestNumber(rg_QiaolunHuoHuaBianJiKuang1& editor, int lines) {
    // Digits may differ in width in the font, so all ten same-digit strings of the right length
    // are measured; for example, lines = 123 tries "000" to "999" and keeps the widest.
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string number(std::to_string(lines).size(), digit);
        widest = std::max(widest, static_cast<int>(editor.SendEditor(SCI_TEXTWIDTH, STYLE_LINENUMBER, number.c_str())));
    }
    return widest;
}

// Counts the wrapper's two events.
class Listener : public CBaseObject {
public:
    // Per-event counters that tests reset between steps, so each check counts only the events of
    // its own step.
    int content = 0;
    int caret = 0;
    int insertChecks = 0;
    // Lets the tests check that the wrapper passes itself as the sender.
    CBaseObject* lastSender = nullptr;
    // The bound callbacks capture nothing; each reaches its Listener through the owner argument,
    // and the casts rely on this handle's object being the Listener.
    CEventReceiverHandle receiver{this};

    void Listen(rg_QiaolunHuoHuaBianJiKuang1& editor) {
        editor.ContentChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* self = static_cast<Listener*>(owner);
                ++self->content;
                self->lastSender = sender;
                return 0;
            },
            receiver);
        editor.CaretChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* self = static_cast<Listener*>(owner);
                ++self->caret;
                self->lastSender = sender;
                return 0;
            },
            receiver);
        // Counted so that LoadText can be shown to bypass the insert check that typing goes
        // through.
        editor.InsertCheck.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int, const CWString&) {
                ++static_cast<Listener*>(owner)->insertChecks;
                return 0;
            },
            receiver);
    }
};

// Records the latest menu-tracking call; calls 0 and submenu -1 mean no menu has opened yet.
struct Track {
    int calls = 0;
    int submenu = -1;
    int x = 0;
    int y = 0;
};

class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        // Fixes the cursor at (200, 150) so that menu positions can be checked exactly.
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{200, 150}; });
        // Replaces real menu tracking: the hook records the call and returns `answer` as the
        // chosen command, so no popup blocks the test.
        rg_CaiChanLei::SetTrackHookForTests([this](rg_CaiChanLei&, int submenu, int x, int y) {
            ++track.calls;
            track.submenu = submenu;
            track.x = x;
            track.y = y;
            return answer;
        });
        // A top-level 400 x 300 editor, shown so that it can draw and receive focus.
        ASSERT_TRUE(editor.Create(nullptr, 0, 0, 400, 300));
        editor.Show();
    }
    void TearDown() override {
        // Undoes both hooks and empties the clipboard so that no test sees another's cursor, menu
        // answer or clipboard text.
        rg_CaiChanLei::SetTrackHookForTests({});
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetClipboardText(CWString());
        editor.DestroyWnd();
    }
    // The click point does not matter: the menu opens at the cursor position from the hook, not at
    // (10, 10).
    void RightClick() { editor.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(10, 10)); }
    // Right-clicks with the menu answering `id` and waits for its command.
    void Choose(int id, const std::function<bool()>& done) {
        // The hook returns `answer` when the menu is tracked, but the chosen command takes effect
        // later, so the result is waited for through `done`.
        answer = id;
        RightClick();
        EXPECT_TRUE(WaitWithMessagesUntil(done, kDeadlineMs)) << "command " << id;
    }
    // SCI_SETSEL takes byte positions; equal start and end leave no selection.
    void Select(int start, int end) { editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(start), end); }

    rg_QiaolunHuoHuaBianJiKuang1 editor;
    Track track;
    int answer = 0;
};

// The definition opens with a version line "2" and has 11 records of 12 lines each with no
// trailing newline, so counting newlines plus one gives 1 + 11 × 12 = 133.
TEST(EditorMenu, DefinitionIsElevenVersionTwoRecords) {
    rg_HuoHuaBianJiKuangYouJianCaiChanLei menu;
    const CWString text = menu.MenuDefinition();
    EXPECT_TRUE(text.StartsWith(u"2\n"));
    EXPECT_FALSE(text.EndsWith(u"\n"));
    int lines = 1;
    for (char16_t c : text.View()) {
        lines += c == u'\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 1 + 11 * 12);

    std::vector<MenuItemRecord> items;
    ASSERT_TRUE(ParseMenuDefinition(text, items));
    ASSERT_EQ(items.size(), 11u);
    // One level-0 top record, then ten level-1 entries, of which two are separators with id 0,
    // each with no flags, tip, shortcut or image.
    const struct {
        int level;
        const char16_t* caption;
        const char16_t* name;
        int id;
        bool separator;
    } expected[] = {
        {0, u"顶级菜单", u"顶级菜单", 8000, false},
        {1, u"复制(&O)", u"复制", 8003, false},
        {1, u"粘贴(&P)", u"粘贴", 8004, false},
        {1, u"", u"", 0, true},
        {1, u"剪切(&C)", u"剪切", 8002, false},
        {1, u"删除(&D)", u"删除", 8005, false},
        {1, u"撤销(&U)", u"撤销", 8001, false},
        {1, u"全选(&A)", u"全选", 8006, false},
        {1, u"", u"", 0, true},
        {1, u"复制全部", u"复制全部", 8007, false},
        {1, u"粘贴全部", u"粘贴全部", 8008, false},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Level, expected[i].level) << i;
        EXPECT_EQ(items[i].Caption, expected[i].caption) << i;
        EXPECT_EQ(items[i].Name, expected[i].name) << i;
        EXPECT_EQ(items[i].CommandId, expected[i].id) << i;
        EXPECT_EQ(items[i].Separator, expected[i].separator) << i;
        EXPECT_FALSE(items[i].Disabled || items[i].Checked || items[i].Ctrl || items[i].Shift) << i;
        EXPECT_TRUE(items[i].Tip.IsEmpty() && items[i].ShortcutKey.IsEmpty()) << i;
        EXPECT_EQ(items[i].ImageIndex, -1) << i;
    }
    EXPECT_EQ(menu.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_HuoHuaBianJiKuangYouJianCaiChanLei");
    EXPECT_TRUE(menu.IsKindOf<rg_CaiChanLei>());
}

TEST(EditorMargin, WidthGrowsByOneDigitWidthPerDigit) {
    struct Row {
        int lines;
        double scale;
        int width;
    };
    const Row rows[] = {
        {1, 1.0, 14},   {9, 1.0, 14},    {10, 1.0, 23}, {99, 1.0, 23}, {100, 1.0, 32},
        {999, 1.0, 32}, {1000, 1.0, 41}, {1, 1.5, 20},  {10, 1.5, 33}, {100, 1.5, 46},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(notepad_detail::LineNumberMarginWidth(row.lines, row.scale), row.width)
            << row.lines << " lines at " << row.scale;
    }
}

// On a screen too small for the designed windows start-up lowers the layout
// scale and the fonts with it (as Qt's scale 2 does on 1920 x 1080): the
// editor's fonts follow, and the line-number margin still holds the widest
// number of each length, no digit cut at its left edge.
TEST(EditorMargin, HoldsItsWidestDigitsOnALoweredLayout) {
    // The destructor restores scale 1.0 even when an ASSERT leaves the test early.
    struct ScreenScaleBack {
        ~ScreenScaleBack() { rg_ui::SetScreenDisplayScale(1.0); }
    } back;
    // A 1280 x 720 work area is too small for the designed windows, so the layout scale drops
    // below 1.
    rg_ui::FitDisplayScaleToWorkArea(1280, 720);
    ASSERT_LT(DrawingScale(), 1.0) << "the test screen is too small for the main window";
    const double fontScale = rg_ui::FontScale();
    {
        rg_QiaolunHuoHuaBianJiKuang1 editor;
        ASSERT_TRUE(editor.Create(nullptr, 0, 0, 400, 300));
        editor.Show();
        // The style keeps the designed size of 11, while its fractional size in hundredths of a
        // point is 1100 scaled by the font scale and rounded.
        EXPECT_EQ(editor.SendEditor(SCI_STYLEGETSIZE, STYLE_LINENUMBER), 11) << "asked for as designed";
        EXPECT_EQ(editor.SendEditor(SCI_STYLEGETSIZEFRACTIONAL, STYLE_DEFAULT), std::lround(1100 * fontScale))
            << "drawn smaller with the layout";
        for (int lines : {9, 99, 12345, 123456}) {
            SCOPED_TRACE(lines);
            // lines − 1 newlines give exactly `lines` lines, so the widest numbers have 1, 2, 5
            // and 6 digits.
            std::string text(static_cast<std::size_t>(lines - 1), '\n');
            editor.SendEditor(SCI_SETTEXT, 0, text.c_str());
            const int needed = WidestNumber(editor, lines);
            ASSERT_TRUE(WaitWithMessagesUntil([&] { return editor.SendEditor(SCI_GETMARGINWIDTHN, 1) > needed + 3; },
                                              kDeadlineMs))
                << "margin " << editor.SendEditor(SCI_GETMARGINWIDTHN, 1) << " for numbers " << needed
                << " wide and the component's padding of 3";
            // The last line's number, drawn: nothing of it in the margin's first column.
            editor.SendEditor(SCI_DOCUMENTEND);
            PumpMessages();
            const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(editor);
            int left = 0; // inside the editor's frame
            // Scans row 1 from the left for the margin's grey, which WindowGetsTheNotepadsLook
            // checks as 0x808080, skipping the frame.
            while (left < 8 && shot.GetPixelColour(left, 1) != 0x808080) {
                ++left;
            }
            ASSERT_LT(left, 8) << "no margin at the left";
            // Walks up that column to the lowest margin-grey pixel, so the scan below stays inside
            // the margin.
            int bottom = shot.GetHeight() - 2; // above the horizontal scroll bar
            while (bottom > 0 && shot.GetPixelColour(left, bottom) != 0x808080) {
                --bottom;
            }
            // Ink: a digit's colour, not the faint tint of its smoothed edge.
            int inked = 0;
            for (int y = 1; y <= bottom; ++y) {
                const COLORREF c = shot.GetPixelColour(left, y);
                // A pixel counts as ink when any channel is more than 0x20 away from 0x80; a
                // channel of 0xA5 (0x25 off) counts, while 0x9A (0x1A off) is taken as
                // anti-aliasing.
                int off = 0;
                for (int shift : {0, 8, 16}) {
                    off = std::max(off, std::abs(static_cast<int>((c >> shift) & 0xFF) - 0x80));
                }
                inked += off > 0x20 ? 1 : 0;
            }
            EXPECT_EQ(inked, 0) << "a number reaches the margin's left edge";
        }
        // The window goes before the scope ends; `back` then restores the scale.
        editor.DestroyWnd();
    }
}

TEST_F(EditorTest, WindowGetsTheNotepadsLook) {
    // Code page 65001 is UTF-8; margin 1 is the number margin with a grey background, and both
    // styles use the same font at size 11.
    EXPECT_EQ(editor.SendEditor(SCI_GETCODEPAGE), 65001);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINTYPEN, 1), SC_MARGIN_NUMBER);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINBACKN, 1), 0x808080);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINMASKN, 1), 1);
    EXPECT_EQ(editor.SendEditor(SCI_STYLEGETBACK, STYLE_LINENUMBER), 0x808080);
    EXPECT_EQ(editor.SendEditor(SCI_STYLEGETFORE, STYLE_LINENUMBER), 0x00FFFF);
    EXPECT_EQ(editor.SendEditor(SCI_STYLEGETSIZE, STYLE_LINENUMBER), 11);
    EXPECT_EQ(editor.SendEditor(SCI_STYLEGETSIZE, STYLE_DEFAULT), 11);
    EXPECT_EQ(StyleFont(editor, STYLE_LINENUMBER), "微软雅黑");
    EXPECT_EQ(StyleFont(editor, STYLE_DEFAULT), "微软雅黑");
    EXPECT_EQ(editor.SendEditor(SCI_GETCARETLINEVISIBLE), 1);
    EXPECT_EQ(editor.SendEditor(SCI_GETCARETLINEBACK), 0xECECEC);
    EXPECT_EQ(editor.SendEditor(SCI_GETCARETLINEVISIBLEALWAYS), 1);
    EXPECT_EQ(editor.SendEditor(SCI_GETSCROLLWIDTHTRACKING), 1);
    EXPECT_EQ(editor.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_QiaolunHuoHuaBianJiKuang1");
    EXPECT_TRUE(editor.IsKindOf<rg_HuoHuaDaiMaBianJiKuang>());
    EXPECT_TRUE(editor.IsKindOf<CWinControl>());
}

// The loop adds 98 "行\n", which gives 99 lines, two digits and a margin of 23 at scale 1.
TEST_F(EditorTest, ContentUpdatesWidenTheMarginAndScrollingLeavesIt) {
    CWString text;
    for (int i = 1; i < 99; ++i) {
        text += u"行\n";
    }
    editor.SetText(text); // 99 lines
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return editor.SendEditor(SCI_GETMARGINWIDTHN, 1) == 23; }, kDeadlineMs));

    // Pure scrolling never changes the margin, even when it is out of date.
    editor.SendEditor(SCI_SETMARGINWIDTHN, 1, 5);
    editor.OnUpdateUI(SC_UPDATE_V_SCROLL);
    editor.OnUpdateUI(SC_UPDATE_H_SCROLL);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINWIDTHN, 1), 5);
    editor.OnUpdateUI(SC_UPDATE_SELECTION);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINWIDTHN, 1), 5);
    editor.OnUpdateUI(SC_UPDATE_CONTENT);
    EXPECT_EQ(editor.SendEditor(SCI_GETMARGINWIDTHN, 1), 23);

    // Typing a line end on the last line: 100 lines, three digits (the
    // designed 32, or wider where the face's three digits need more).
    editor.SendEditor(SCI_DOCUMENTEND);
    editor.ReplaceSelection(u"\n");
    const int three = notepad_detail::LineNumberMarginWidth(100, 1.0, editor.WidestLineNumberWidth(100));
    EXPECT_GE(three, 32);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return editor.SendEditor(SCI_GETMARGINWIDTHN, 1) == three; }, kDeadlineMs));
}

TEST_F(EditorTest, SelectionChangesFireOnlyCaretChanged) {
    Listener listener;
    listener.Listen(editor);
    struct Row {
        const char* name;
        int flags;
        int content;
        int caret;
    };
    // Scrolls alone fire nothing, a selection fires only CaretChanged, and a content change fires
    // both; a selection that comes with a vertical scroll also fires both.
    const Row rows[] = {
        {"vertical scroll", SC_UPDATE_V_SCROLL, 0, 0},
        {"horizontal scroll", SC_UPDATE_H_SCROLL, 0, 0},
        {"selection", SC_UPDATE_SELECTION, 0, 1},
        {"content", SC_UPDATE_CONTENT, 1, 1},
        {"content and selection", SC_UPDATE_CONTENT | SC_UPDATE_SELECTION, 1, 1},
        {"selection and scroll", SC_UPDATE_SELECTION | SC_UPDATE_V_SCROLL, 1, 1},
    };
    for (const Row& row : rows) {
        listener.content = 0;
        listener.caret = 0;
        EXPECT_EQ(editor.OnUpdateUI(row.flags), 0) << row.name;
        EXPECT_EQ(listener.content, row.content) << row.name;
        EXPECT_EQ(listener.caret, row.caret) << row.name;
    }
    EXPECT_EQ(listener.lastSender, &editor);

    // From the component: a caret move alone, then a change of the text.
    editor.SetText(u"abc");
    // Waits for SetText's content event, then pumps for a further 50 ms so that late notifications
    // are flushed before the counters are reset.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return listener.content > 0; }, kDeadlineMs));
    WaitWithMessagesUntil([] { return false; }, 50);
    listener.content = 0;
    listener.caret = 0;
    editor.SetCurrentPos(2);
    editor.SendEditor(SCI_SETSEL, 2, 2);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return listener.caret > 0; }, kDeadlineMs));
    EXPECT_EQ(listener.content, 0) << "a caret move is no content change";
}

TEST_F(EditorTest, TextOperations) {
    editor.SetText(u"第一行\nabc");
    EXPECT_EQ(editor.HasSelection(), 0);
    EXPECT_EQ(editor.GetSelectedText(), u"");
    Select(10, 12);
    EXPECT_EQ(editor.HasSelection(), 1);
    EXPECT_EQ(editor.GetSelectedText(), u"ab");
    EXPECT_EQ(editor.GetCurrentLine(), 1);

    // Without a selection the caret stays in front of the inserted text.
    Select(10, 10);
    editor.InsertText(u"插入");
    EXPECT_EQ(editor.GetText(), u"第一行\n插入abc");
    EXPECT_EQ(editor.GetCurrentPos(), 10);
    // With a selection the text replaces it and the caret ends after it.
    Select(16, 18);
    editor.InsertText(u"XY");
    EXPECT_EQ(editor.GetText(), u"第一行\n插入XYc");
    EXPECT_EQ(editor.GetCurrentPos(), 18);

    editor.SetSelection(0, 9);
    EXPECT_EQ(editor.GetSelectionStart(), 0);
    EXPECT_EQ(editor.GetSelectionEnd(), 9);
    EXPECT_EQ(editor.GetSelectedText(), u"第一行");
    EXPECT_EQ(editor.GetCurrentLine(), 0);
}

TEST_F(EditorTest, LoadedTextIsANewUnmodifiedDocumentWithNothingToUndo) {
    Listener listener;
    listener.Listen(editor);

    // Texts longer than the pieces the loader takes, with a pair of
    // surrogates across the first boundary between two pieces.
    const std::u16string longLines = [] {
        // 12000 lines each ending in CR LF give 12001 lines, the last one empty.
        std::u16string text;
        for (int i = 0; i < 12000; ++i) {
            text += u"第" + std::u16string(1, char16_t(u'0' + i % 10)) + u"行 line\r\n";
        }
        return text;
    }();
    // 65535 'x' units put the surrogate pair at units 65535 and 65536.
    const std::u16string pairAcross = std::u16string(65535, u'x') + u"\U0001F600\n\U0001F600";
    const struct Row {
        const char* name;
        std::u16string text;
        std::u16string shown; // the text back from the editor
        int lines;
    } rows[] = {
        {"empty", u"", u"", 1},
        {"one control character", u"\x01", u"\x01", 1},
        {"zero units and Chinese", std::u16string(u"中\0文\r\n", 5), std::u16string(u"中\0文\r\n", 5), 2},
        {"lone surrogates",
         u"a\xD800"
         u"b\xDC00",
         u"a\uFFFDb\uFFFD", 1},
        {"many lines", longLines, longLines, 12001},
        {"pair across pieces", pairAcross, pairAcross, 2},
    };
    for (const int eolMode : {SC_EOL_CRLF, SC_EOL_LF, SC_EOL_CR}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", line-end mode " + std::to_string(eolMode));
            // The page before: typed text to undo, scrolled, caret inside.
            editor.SendEditor(SCI_SETEOLMODE, static_cast<std::uintptr_t>(eolMode));
            editor.SetText(longLines);
            editor.SendEditor(SCI_DOCUMENTEND);
            editor.ReplaceSelection(u"typed");
            ASSERT_EQ(editor.SendEditor(SCI_CANUNDO), 1);
            listener.insertChecks = 0;
            listener.content = 0;

            editor.LoadText(CWString(row.text));
            EXPECT_EQ(editor.GetText(), CWString(row.shown));
            EXPECT_EQ(editor.GetTextLength(), static_cast<int>(CWString(row.shown).ToUtf8().size()));
            EXPECT_EQ(editor.GetLineCount(), row.lines);
            EXPECT_EQ(editor.SendEditor(SCI_GETMODIFY), 0);
            EXPECT_EQ(editor.SendEditor(SCI_CANUNDO), 0);
            EXPECT_EQ(listener.insertChecks, 0) << "loading is not typing";
            // LoadText keeps the editor's EOL mode, UTF-8 code page and undo collection, while the
            // caret and first visible line return to 0.
            EXPECT_EQ(editor.GetEolMode(), eolMode);
            EXPECT_EQ(editor.SendEditor(SCI_GETCODEPAGE), SC_CP_UTF8);
            EXPECT_EQ(editor.SendEditor(SCI_GETUNDOCOLLECTION), 1);
            EXPECT_EQ(editor.GetCurrentPos(), 0);
            EXPECT_EQ(editor.SendEditor(SCI_GETFIRSTVISIBLELINE), 0);
            // A plain text keeps no style bytes beside its text.
            EXPECT_EQ(editor.SendEditor(SCI_GETDOCUMENTOPTIONS) & SC_DOCUMENTOPTION_STYLES_NONE,
                      SC_DOCUMENTOPTION_STYLES_NONE);
            // The margin and the content event follow the new text at once.
            EXPECT_EQ(editor.SendEditor(SCI_GETMARGINWIDTHN, 1),
                      notepad_detail::LineNumberMarginWidth(row.lines, DrawingScale(),
                                                            editor.WidestLineNumberWidth(row.lines)));
            EXPECT_GE(listener.content, 1);

            // Typing is undone back to the loaded text, never to the page before.
            editor.SendEditor(SCI_DOCUMENTEND);
            editor.ReplaceSelection(u"x");
            EXPECT_EQ(editor.SendEditor(SCI_GETMODIFY), 1);
            // The second undo finds nothing beyond the typed "x", so the text stays the loaded one
            // and unmodified.
            editor.SendEditor(SCI_UNDO);
            editor.SendEditor(SCI_UNDO);
            EXPECT_EQ(editor.GetText(), CWString(row.shown));
            EXPECT_EQ(editor.SendEditor(SCI_GETMODIFY), 0);
        }
    }

    // A read-only page stays read-only.
    editor.SendEditor(SCI_SETREADONLY, 1);
    editor.LoadText(u"只读");
    EXPECT_EQ(editor.GetText(), u"只读");
    EXPECT_EQ(editor.SendEditor(SCI_GETREADONLY), 1);
    editor.SendEditor(SCI_SETREADONLY, 0);
}

TEST_F(EditorTest, MenuItemStatesFollowTheEditor) {
    struct Row {
        const char* name;
        const char16_t* text;
        bool readOnly;
        int selStart;
        int selEnd;
        bool clipboard;
        const char* states; // copy paste cut delete undo all copyAll pasteAll
    };
    // Copy, cut and delete need a selection, paste needs clipboard text, and read-only greys cut,
    // paste and delete; in these rows undo, select all, copy all and paste all stay enabled.
    const Row rows[] = {
        {"empty editor, nothing to undo", u"", false, 0, 0, false, "----EEEE"},
        {"no selection", u"abc", false, 1, 1, false, "----EEEE"},
        {"selection", u"abc", false, 0, 2, false, "E-EEEEEE"},
        {"read-only selection", u"abc", true, 0, 2, false, "E---EEEE"},
        {"clipboard text", u"abc", false, 1, 1, true, "-E--EEEE"},
    };
    for (const Row& row : rows) {
        rg_ui::SetClipboardText(row.clipboard ? CWString(u"x") : CWString());
        editor.SendEditor(SCI_SETREADONLY, 0);
        editor.SetText(row.text);
        // The undo buffer is emptied so that SetText itself leaves nothing to undo.
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        editor.SendEditor(SCI_SETREADONLY, row.readOnly ? 1 : 0);
        Select(row.selStart, row.selEnd);
        // Item states are set when the menu opens, so they are read after the right-click.
        RightClick();
        EXPECT_EQ(States(editor.RightClickMenu), row.states) << row.name;
    }
    // One tracked menu per right-click.
    EXPECT_EQ(track.calls, static_cast<int>(std::size(rows)));
    editor.SendEditor(SCI_SETREADONLY, 0);
}

// With the cursor at (200, 150) the menu is tracked at (203, 153) as submenu 0.
TEST_F(EditorTest, MenuOpensThreePixelsPastTheCursorAndTakesTheFocus) {
    RightClick();
    EXPECT_EQ(track.calls, 1);
    EXPECT_EQ(track.submenu, 0);
    EXPECT_EQ(track.x, 203);
    EXPECT_EQ(track.y, 153);
    // The focus arrives once the window system made the window active.
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return editor.HasFocus(); }, kDeadlineMs));
}

// Trace: select all covers 0 to 11; delete of 0 to 6 leaves "world"; undo restores it; copy takes
// "world"; cut of 0 to 5 leaves " world"; paste at 6, its end, gives " worldhello".
TEST_F(EditorTest, ChosenCommandsEditTheText) {
    editor.SetText(u"hello world");
    editor.SendEditor(SCI_EMPTYUNDOBUFFER);
    Choose(kEditorMenuSelectAll, [&] { return editor.GetSelectionStart() == 0 && editor.GetSelectionEnd() == 11; });

    rg_ui::SetClipboardText(u"kept");
    Select(0, 6);
    Choose(kEditorMenuDelete, [&] { return editor.GetText() == u"world"; });
    EXPECT_EQ(rg_ui::GetClipboardText(), u"kept") << "delete leaves the clipboard alone";
    Choose(kEditorMenuUndo, [&] { return editor.GetText() == u"hello world"; });

    Select(6, 11);
    Choose(kEditorMenuCopy, [&] { return rg_ui::GetClipboardText() == u"world"; });
    Select(0, 5);
    Choose(kEditorMenuCut, [&] { return editor.GetText() == u" world"; });
    EXPECT_EQ(rg_ui::GetClipboardText(), u"hello");
    Select(6, 6);
    Choose(kEditorMenuPaste, [&] { return editor.GetText() == u" worldhello"; });

    Select(0, 0);
    Choose(kEditorMenuCopyAll, [&] { return rg_ui::GetClipboardText() == u" worldhello"; });
}

// Paste all replaces the whole text with the clipboard, converting lone CR and lone LF to the
// editor's line end while keeping existing CR LF pairs, as each row shows.
TEST_F(EditorTest, PasteAllTakesTheEditorsLineEnds) {
    struct Row {
        const char* name;
        int eolMode;
        const char16_t* clipboard;
        const char16_t* text;
    };
    const Row rows[] = {
        {"unix", SC_EOL_LF, u"one\r\ntwo\rthree\nfour", u"one\r\ntwo\nthree\nfour"},
        {"windows", SC_EOL_CRLF, u"one\r\ntwo\rthree\nfour", u"one\r\ntwo\r\nthree\r\nfour"},
        {"mac", SC_EOL_CR, u"one\r\ntwo\rthree\nfour", u"one\r\ntwo\rthree\rfour"},
        {"empty clipboard clears the text", SC_EOL_LF, u"", u""},
    };
    for (const Row& row : rows) {
        editor.SetText(u"old text");
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        editor.SetEolMode(row.eolMode);
        rg_ui::SetClipboardText(row.clipboard);
        Choose(kEditorMenuPasteAll, [&] { return editor.GetText() == row.text; });
        EXPECT_EQ(editor.GetText(), row.text) << row.name;
    }
    // The last row's clearing paste is undone in one step, back to "old text".
    editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(editor.GetText(), u"old text") << "clearing the text can be undone";
}

// Copy all of an empty document empties the clipboard rather than leaving the previous text.
TEST_F(EditorTest, CopyAllOfAnEmptyDocumentEmptiesTheClipboard) {
    rg_ui::SetClipboardText(u"before");
    editor.SetText(u"");
    editor.OnContextCommand(kEditorMenuCopyAll);
    EXPECT_EQ(rg_ui::GetClipboardText(), u"");
}

TEST_F(EditorTest, OtherCommandIdsAndMessagesDoNothing) {
    editor.SetText(u"abc");
    Select(0, 3);
    // A WM_COMMAND with a nonzero high word (here 1), an unknown id such as 1234 or another
    // message such as WM_USER with the same id does nothing; only the plain WM_COMMAND deletes the
    // selection.
    editor.SendMessage(WM_COMMAND, (1u << 16) | kEditorMenuDelete);
    editor.SendMessage(WM_COMMAND, 1234);
    editor.SendMessage(WM_USER, kEditorMenuDelete);
    EXPECT_EQ(editor.GetText(), u"abc");
    editor.SendMessage(WM_COMMAND, kEditorMenuDelete);
    EXPECT_EQ(editor.GetText(), u"");
}

// A wrapper without a window ignores every call; ShowContextMenu returns 1 without tracking a
// menu.
TEST_F(EditorTest, WithoutAWindowEverythingIsANoOp) {
    rg_QiaolunHuoHuaBianJiKuang1 loose;
    EXPECT_EQ(loose.HasSelection(), 0);
    EXPECT_EQ(loose.GetSelectedText(), u"");
    EXPECT_EQ(loose.GetCurrentLine(), 0);
    loose.InsertText(u"x");
    loose.SetSelection(0, 1);
    loose.ApplyEditorStyle();
    rg_ui::SetClipboardText(u"kept");
    loose.OnContextCommand(kEditorMenuCopyAll);
    loose.OnContextCommand(kEditorMenuPasteAll);
    EXPECT_EQ(rg_ui::GetClipboardText(), u"kept");
    EXPECT_EQ(loose.ShowContextMenu(), 1);
    EXPECT_EQ(track.calls, 0) << "no window, no menu";
    EXPECT_EQ(loose.GetText(), u"");
}

TEST_F(EditorTest, CopiesShareTheMenuStreamTheirNumberAndEqualOnlyThemselves) {
    // Reserved is the wrapper's own number, which clones, assignment and the stream carry.
    editor.Reserved = 7;
    RightClick();
    std::unique_ptr<rg_QiaolunHuoHuaBianJiKuang1> clone(editor.Clone());
    EXPECT_EQ(clone->Reserved, 7);
    // The clone shares the menu holder, so their menus are Equal while the wrappers are not.
    EXPECT_TRUE(clone->RightClickMenu.Equals(&editor.RightClickMenu)) << "the holder is shared";
    EXPECT_FALSE(clone->Equals(&editor));
    EXPECT_TRUE(editor.Equals(&editor));

    rg_QiaolunHuoHuaBianJiKuang1 other;
    ASSERT_EQ(other.AssignFrom(&editor), 1);
    ASSERT_TRUE(other.Create(nullptr, 0, 0, 100, 80));
    other.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(1, 1));
    // One track from the RightClick above and one from this click.
    EXPECT_EQ(track.calls, 2) << "an assigned wrapper still opens its menu";
    other.DestroyWnd();

    CMemBlock bytes;
    ObjectStream out = ObjectStream::Writer(bytes);
    editor.SaveToStream(out);
    // Only the 4-byte Reserved number is written, and it is read back as 7.
    EXPECT_EQ(bytes.GetSize(), 4) << "the number alone: the control and the menu stream nothing";
    rg_QiaolunHuoHuaBianJiKuang1 loaded;
    ObjectStream in = ObjectStream::Reader(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
    loaded.LoadFromStream(in);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(loaded.Reserved, 7);
}

// A key's handler may end the editor (a page closed by its key): its widget
// goes by a deferred delete, which the widget's own event carries out.
// Nothing of the widget is touched after that event; the sanitizer stops
// the test where something is.
TEST_F(EditorTest, AWidgetEndedByItsOwnDeferredDeleteIsNotTouchedAfterIt) {
    class Closer : public CBaseObject {
    public:
        explicit Closer(rg_QiaolunHuoHuaBianJiKuang1& closed) : editor(closed) {}
        rg_QiaolunHuoHuaBianJiKuang1& editor;
        int closes = 0;
        CEventReceiverHandle receiver{this};
    } closer(editor);
    // The key-down handler destroys the editor window during the key's own handling, which is the
    // case under test.
    editor.KeyDown.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int) {
            auto* self = static_cast<Closer*>(owner);
            ++self->closes;
            self->editor.DestroyWnd();
            return 0;
        },
        closer.receiver);
    // A QPointer becomes null when the widget is deleted, so the test can watch the deletion
    // without holding a dangling pointer.
    const QPointer<QWidget> widget(rg_ui::detail::ControlAccess::Widget(editor));
    ASSERT_FALSE(widget.isNull());
    widget->setFocus();
    QTest::keyPress(widget.data(), Qt::Key_A);
    EXPECT_EQ(closer.closes, 1);
    EXPECT_FALSE(editor.HasWindow());
    ASSERT_FALSE(widget.isNull()) << "deleted once the key's handling returned, not in it";
    // Runs the widget's pending deferred delete now, instead of waiting for the event loop to
    // reach it.
    QCoreApplication::sendPostedEvents(widget.data(), QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull()) << "its own event deleted it";
}

} // namespace
