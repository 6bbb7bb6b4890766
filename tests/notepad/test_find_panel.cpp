// The notepad's find and replace panel on a real (offscreen) editor: search
// in both directions with each option and the one wrap-around, replacing
// once and all (plainly and by regular expression), the notices, the option
// boxes, the keys of its text boxes, its settings and its layout.
#include "base/KnownFolders.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "notepad/NotepadDocumentHost.h"
#include "notepad/detail/FindReplace.h"
#include "notepad/rg_ChaZhaoTiHuanMianBanLei.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "tests/support/PrintTo.h"
#include "text/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace find_panel_detail;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
using Seams = std::vector<rg_ui::seams::RecordedMessageBox>;

namespace {

// A minimal form with a fixed designed size of 1100 by 400, used as the parent of both the editor
// and the panel.
class Host : public CWinForm {
public:
    int DesignedWidth() const override { return 1100; }
    int DesignedHeight() const override { return 400; }
};

// Records the hot keys the panel hands on.
class FakeNotepad : public NotepadDocumentHost {
public:
    CWinControl* GetEditorParent() override { return nullptr; }
    int GetHeadStripHeight() override { return 0; }
    void SetTabTitle(const CWString&, int) override {}
    void UpdateStatusBar(rg_JiShiBenWenDang&, int) override {}
    // Records each key with its modifiers in call order and returns 7, so a test can tell that
    // OnTextBoxKeyDown passed on the host's own result rather than a value of its own.
    int DispatchHotKey(int key, int modifiers) override {
        keys.emplace_back(key, modifiers);
        return 7;
    }
    // Hands out its own evaluator member, so the reference stays valid for as long as the fixture
    // lives.
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei& GetEvaluator() override { return evaluator; }
    bool IsMenuItemChecked(int) override { return false; }

    // Filled only by DispatchHotKey; KeysInTheTextBoxes clears it before its second check so the
    // counts start from zero.
    std::vector<std::pair<int, int>> keys;
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
};

// A selection as start and end offsets, compared with the defaulted ==; tables use {-1, -1} for
// "not found".
struct Selection {
    int start;
    int end;
    bool operator==(const Selection&) const = default;
};
// Lets gtest print a Selection as "(start, end)" in failure messages.
void PrintTo(const Selection& s, std::ostream* os) {
    *os << "(" << s.start << ", " << s.end << ")";
}

// Each test gets a fresh temporary program folder, settings and message-box recording, plus an
// editor and panel built on demand by Make.
class FindPanelTest : public testing::Test {
protected:
    // Order matters: the program folder must be set before settingsPath is built from
    // GetProgramFolder, and the settings store is reset before loading so no values carry over
    // from an earlier test.
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/rg_findpanel_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        settingsPath = GetProgramFolder() + u"/软件配置.ini";
        SettingsStore.Reset();
        SettingsStore.Load(settingsPath, rg_QiaolunPeiZhiLei::LoadWithFallback);
        // Starts recording message boxes with no scripted answers, so notices are captured for
        // Boxes() rather than shown.
        rg_ui::seams::ScriptMessageBoxAnswers({});
        SetNotepadDocumentHost(&notepad);
    }
    // The panel is destroyed first because it holds a raw pointer to the editor, and the form goes
    // last as the parent of both; then every global that a test may change is put back.
    void TearDown() override {
        panel.reset();
        editor.reset();
        form.reset();
        SetNotepadDocumentHost(nullptr);
        rg_ui::seams::StopScriptingMessageBoxes();
        SettingsStore.Reset();
        // LayoutAtTwoScales changes DisplayScale, so it is restored here for the tests that
        // follow.
        DisplayScale = 1.0;
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    // A form with an LF editor holding `text` and a shown panel acting on it.
    void Make(const char16_t* text) {
        form = std::make_unique<Host>();
        ASSERT_TRUE(form->Create(nullptr, 10, 10, kDefaultCoordinate, kDefaultCoordinate));
        editor = std::make_unique<rg_QiaolunHuoHuaBianJiKuang1>();
        ASSERT_TRUE(editor->Create(form.get(), 0, 0, 600, 200, 1));
        // LF mode makes the panel's search text, typed with CR LF in the find box, be matched
        // against LF line ends (see the "two lines typed with Enter" row).
        editor->SetEolMode(SC_EOL_LF);
        editor->SetText(CWString(text));
        MakePanel();
    }
    // Kept apart from Make so the settings test can build a second panel on the same form and
    // editor; the panel sits at y 250, below the editor's 200 pixels.
    void MakePanel() {
        panel = std::make_unique<rg_ChaZhaoTiHuanMianBanLei>();
        // The panel is pointed at the editor before Create, and this pointer is why TearDown frees
        // the panel first.
        panel->TargetEditor.Target = editor.get();
        ASSERT_TRUE(panel->Create(form.get(), 0, 250, kDefaultCoordinate, kDefaultCoordinate, 2));
        panel->Show();
        form->Show();
    }
    void SetFind(const char16_t* text) { panel->FindTextBox.SetText(CWString(text)); }
    void SetReplace(const char16_t* text) { panel->ReplaceTextBox.SetText(CWString(text)); }
    // Acts only when the box is not yet in the wanted state, then calls the handler as a click
    // would; this is how the panel's reactions (exclusive group, reset SearchPosition) run in the
    // tests.
    void Tick(rg_QiaolunAnNiu1& box, bool on) {
        if ((box.Checked != 0) != on) {
            box.Checked = on ? 1 : 0;
            panel->OnOptionClicked(&box, 0);
        }
    }
    void Click(rg_QiaolunAnNiu1& button) { panel->OnButtonClicked(&button, 0); }
    Selection Selected() { return {editor->GetSelectionStart(), editor->GetSelectionEnd()}; }
    // Takes the recorded boxes and clears the record: NotFoundAndBadPatternsAreReported sees 2
    // boxes and then, after one more notice, only 1.
    static Seams Boxes() { return rg_ui::seams::TakeRecordedMessageBoxes(); }

    std::string folder;
    CWString settingsPath;
    FakeNotepad notepad;
    std::unique_ptr<Host> form;
    std::unique_ptr<rg_QiaolunHuoHuaBianJiKuang1> editor;
    std::unique_ptr<rg_ChaZhaoTiHuanMianBanLei> panel;
};

// ---- Text helpers ------------------------------------------------------------------

TEST(FindReplaceText, LineEndsFollowTheEditorsMode) {
    // CR LF mode leaves mixed input untouched; LF and CR modes turn each CR LF, lone CR and lone
    // LF into that mode's one line end, e.g. "a\r\nb\rc\nd" becomes "a\nb\nc\nd" in LF.
    struct Row {
        const char* name;
        int mode;
        const char16_t* in;
        const char16_t* out;
    } rows[] = {
        {"CR LF: unchanged", SC_EOL_CRLF, u"a\r\nb\rc\nd", u"a\r\nb\rc\nd"},
        {"LF", SC_EOL_LF, u"a\r\nb\rc\nd", u"a\nb\nc\nd"},
        {"CR", SC_EOL_CR, u"a\r\nb\rc\nd", u"a\rb\rc\rd"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AdaptLineEnds(CWString(row.in), row.mode), CWString(row.out)) << row.name;
    }
}

TEST(FindReplaceText, WordClassRewriteAndFlags) {
    // Each \w is spelled out as the class a-z0-9A-Z_; inside brackets only the class contents are
    // spliced in ([\w.] becomes [a-z0-9A-Z_.]), and other escapes such as \d stay as they are.
    struct Row {
        const char16_t* in;
        const char16_t* out;
    } rows[] = {
        {uR"([\w.]+)", u"[a-z0-9A-Z_.]+"},
        {uR"(\w+)", u"[a-z0-9A-Z_]+"},
        {uR"(a\w[\w-]\d)", uR"(a[a-z0-9A-Z_][a-z0-9A-Z_-]\d)"},
        {uR"(plain)", u"plain"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RewriteWordClass(CWString(row.in)), CWString(row.out)) << CWString(row.in).ToUtf8();
    }
    // The first argument adds 4 and the second adds 2; when both whole word and expression are
    // asked for, only whole word counts: 4 plus 2 gives 6.
    EXPECT_EQ(SearchFlags(false, false, false), 0);
    EXPECT_EQ(SearchFlags(true, false, false), 4);
    EXPECT_EQ(SearchFlags(true, true, true), 6) << "whole word wins over the expression";
    EXPECT_EQ(SearchFlags(false, false, true), 0xA00000);
    // The value matches the option column of the next test: 2 keeps case and 10 ignores it.
    EXPECT_EQ(DeelxOptionWord(true), 2);
    EXPECT_EQ(DeelxOptionWord(false), 10);
}

// RegexReplaceAll edits the string in place and returns the count; $1 and $2 name groups, and ^
// matches at the start of every line, not only the first.
TEST(FindReplaceText, RegexReplaceAllWithGroupsCaseAndLines) {
    struct Row {
        const char* name;
        const char16_t* text;
        const char16_t* pattern;
        const char16_t* replacement;
        int option;
        const char16_t* out;
        int replaced;
    } rows[] = {
        {"groups", u"ann@x bob@y", uR"((\w+)@(\w+))", u"$2:$1", 2, u"x:ann y:bob", 2},
        {"match case", u"Ab ab AB", u"ab", u"-", 2, u"Ab - AB", 1},
        {"ignore case", u"Ab ab AB", u"ab", u"-", 10, u"- - -", 3},
        {"^ at every line", u"a\nb\nc", u"^", u"> ", 2, u"> a\n> b\n> c", 3},
        {"no match", u"abc", u"z", u"y", 2, u"abc", 0},
    };
    for (const Row& row : rows) {
        CWString text(row.text);
        const RegexReplaceResult result =
            RegexReplaceAll(text, CWString(row.pattern), CWString(row.replacement), row.option);
        EXPECT_EQ(text, CWString(row.out)) << row.name;
        EXPECT_EQ(result.Replaced, row.replaced) << row.name;
    }
    CWString text(u"keep me");
    // An unbalanced group fails to compile; the result reports CompileError with a message, and
    // the text stays as it was.
    const RegexReplaceResult bad = RegexReplaceAll(text, CWString(u"(a"), CWString(u"x"), 2);
    EXPECT_EQ(bad.Status, RegexStatus::CompileError);
    EXPECT_FALSE(bad.ErrorMessage.IsEmpty());
    EXPECT_EQ(text, CWString(u"keep me"));
}

// ---- Searching ---------------------------------------------------------------------

TEST_F(FindPanelTest, FindNextStartsAtTheDocumentStartThenContinuesAndWrapsOnce) {
    // With SearchPosition at -1 no search is under way, so the first Find Next starts at offset 0
    // whatever the caret, then goes on from the last match and wraps once to the start.
    Make(u"cat dog cat bird cat");
    editor->SetSelection(9, 9); // caret in the middle
    SetFind(u"cat");
    ASSERT_EQ(panel->SearchPosition, -1);
    Click(panel->FindNextButton);
    EXPECT_EQ(Selected(), (Selection{0, 3})) << "the first match of the document, not after the caret";
    Click(panel->FindNextButton);
    EXPECT_EQ(Selected(), (Selection{8, 11}));
    Click(panel->FindNextButton);
    EXPECT_EQ(Selected(), (Selection{17, 20}));
    Click(panel->FindNextButton);
    EXPECT_EQ(Selected(), (Selection{0, 3})) << "wrapped to the start";
    // Backward from the first match at 0 there is nothing earlier, so the search wraps to the last
    // match at 17 to 20 without a notice.
    Click(panel->FindPreviousButton);
    EXPECT_EQ(Selected(), (Selection{17, 20})) << "backward from the first match wraps to the end";
    Click(panel->FindPreviousButton);
    EXPECT_EQ(Selected(), (Selection{8, 11}));
    EXPECT_TRUE(Boxes().empty());

    // With one match, the second click wraps back and selects the same 12 to 16 again, without a
    // notice.
    SetFind(u"bird");
    Click(panel->FindNextButton);
    Click(panel->FindNextButton);
    EXPECT_EQ(Selected(), (Selection{12, 16})) << "a single match is selected again";
}

// One editor and panel serve every row; Tick flips only the boxes that differ from the previous
// row, so each row sets all four options explicitly.
TEST_F(FindPanelTest, EachOptionChangesWhatIsFound) {
    struct Row {
        const char* name;
        const char16_t* text;
        const char16_t* find;
        bool matchCase, wholeWord, regex, wordClass;
        Selection expected; // {-1, -1}: not found
    } rows[] = {
        {"ignoring case", u"xx Cat cat", u"cat", false, false, false, false, {3, 6}},
        {"matching case", u"xx Cat cat", u"cat", true, false, false, false, {7, 10}},
        {"part of a word", u"concat cat", u"cat", false, false, false, false, {3, 6}},
        {"whole word", u"concat cat", u"cat", false, true, false, false, {7, 10}},
        {"regex", u"id: 42 or 7", u"[0-9]+", false, false, true, false, {4, 6}},
        {"regex groups", u"ab abab", u"(ab){2}", false, false, true, false, {3, 7}},
        {"word class rewrite", u"-- a.b_c!", uR"([\w.]+)", false, false, true, true, {3, 8}},
        {"word class needs regex", u"x \\w+ y", uR"(\w+)", false, false, false, true, {2, 5}},
        {"not found", u"abc", u"zzz", false, false, false, false, {-1, -1}},
        {"two lines typed with Enter", u"one\ntwo\nthree", u"two\r\nthr", false, false, false, false, {4, 11}},
    };
    // Empty at first; each row loads its own text and puts the caret at 0 before searching.
    Make(u"");
    for (const Row& row : rows) {
        editor->SetText(CWString(row.text));
        editor->SetSelection(0, 0);
        Tick(panel->MatchCaseBox, row.matchCase);
        Tick(panel->WholeWordBox, row.wholeWord);
        Tick(panel->RegexBox, row.regex);
        Tick(panel->WordClassBox, row.wordClass);
        SetFind(row.find);
        // Returns 1 when found and 0 when not; a failed search sets SearchPosition back to -1.
        // With 1 as second argument even the not-found row shows no box.
        const int found = panel->Find(0, 1);
        if (row.expected.start < 0) {
            EXPECT_EQ(found, 0) << row.name;
            EXPECT_EQ(panel->SearchPosition, -1) << row.name;
        } else {
            EXPECT_EQ(found, 1) << row.name;
            EXPECT_EQ(Selected(), row.expected) << row.name;
        }
    }
    EXPECT_TRUE(Boxes().empty()) << "silent searches show nothing";
}

// The two directions report with different texts, each naming the pattern, and a failed search
// selects nothing.
TEST_F(FindPanelTest, NotFoundAndBadPatternsAreReported) {
    Make(u"alpha beta");
    SetFind(u"gamma");
    Click(panel->FindNextButton);
    Click(panel->FindPreviousButton);
    Seams boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, CWString(u"找不到：gamma"));
    EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
    // The type value is recorded exactly as the panel passes it; the caption is shared by both
    // notices.
    EXPECT_EQ(boxes[0].Type, 0x30u);
    EXPECT_EQ(boxes[1].Text, CWString(u"向上找不到：gamma"));
    EXPECT_EQ(Selected(), (Selection{0, 0})) << "nothing selected";

    Tick(panel->RegexBox, true);
    // With the expression box ticked, "(be" is an unbalanced group; Find(0, 0) reports it and
    // returns 0.
    SetFind(u"(be");
    EXPECT_EQ(panel->Find(0, 0), 0);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"正则表达式有误：(be"));
    EXPECT_EQ(panel->SearchPosition, -1);
    EXPECT_EQ(Selected(), (Selection{0, 0}));

    // Regex replace-all with a bad pattern keeps the document.
    Click(panel->RegexReplaceAllButton);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Left(11) compares only the prefix: seven characters, the colon and "(be" are 11 UTF-16
    // units, so the replace-all notice may carry more text after the pattern.
    EXPECT_EQ(boxes[0].Text.Left(11), CWString(u"正则表达式有误：(be"));
    EXPECT_EQ(editor->GetText(), CWString(u"alpha beta"));
}

// ---- Replacing ---------------------------------------------------------------------

TEST_F(FindPanelTest, ReplaceOnceForwardAndBackward) {
    // Two Find Next clicks select the second "abc" at 4 to 7, so Replace Once acts on a selection
    // that is the current match.
    Make(u"abc abc abc");
    SetFind(u"abc");
    SetReplace(u"x");
    Click(panel->FindNextButton);
    Click(panel->FindNextButton);
    ASSERT_EQ(Selected(), (Selection{4, 7}));
    // "abc" at 4 to 7 becomes "x", which shortens the text by 2, so the third "abc" moves from 8
    // to 11 to 6 to 9 and is selected.
    Click(panel->ReplaceOnceButton);
    EXPECT_EQ(editor->GetText(), CWString(u"abc x abc"));
    EXPECT_EQ(Selected(), (Selection{6, 9})) << "the next match is selected";

    // Replacing the match at 6 to 9 leaves only the first "abc", which the search reaches by
    // wrapping and selects without a notice.
    Click(panel->ReplaceOnceButton);
    EXPECT_EQ(editor->GetText(), CWString(u"abc x x"));
    EXPECT_EQ(Selected(), (Selection{0, 3})) << "wrapped silently to the first";
    EXPECT_TRUE(Boxes().empty());

    // The right button replaces the selection and looks backward.
    editor->SetText(CWString(u"abc abc abc"));
    editor->SetSelection(8, 11);
    // The right button replaces the selection 8 to 11 and then searches backward, selecting the
    // previous "abc" at 4 to 7.
    panel->OnReplaceRightClicked(&panel->ReplaceOnceButton);
    EXPECT_EQ(editor->GetText(), CWString(u"abc abc x"));
    EXPECT_EQ(Selected(), (Selection{4, 7}));
    panel->OnReplaceRightClicked(&panel->FindNextButton);
    EXPECT_EQ(editor->GetText(), CWString(u"abc abc x")) << "other senders are ignored";

    // Without a selection replace once only searches.
    editor->SetText(CWString(u"q abc"));
    editor->SetSelection(0, 0);
    Click(panel->ReplaceOnceButton);
    EXPECT_EQ(editor->GetText(), CWString(u"q abc"));
    EXPECT_EQ(Selected(), (Selection{2, 5}));
}

// ReplaceAll returns the count. With the caret at the end, 11, two 2-character matches grow to 3
// characters each, so the caret ends at 11 + 2 = 13.
TEST_F(FindPanelTest, ReplaceAllCountsAndHonoursCase) {
    Make(u"Ab ab AB ab");
    SetFind(u"ab");
    SetReplace(u"xyz");
    editor->SetSelection(11, 11);
    Tick(panel->MatchCaseBox, true);
    EXPECT_EQ(panel->ReplaceAll(), 2);
    EXPECT_EQ(editor->GetText(), CWString(u"Ab xyz AB xyz"));
    EXPECT_EQ(editor->GetCurrentPos(), 13) << "the caret moved past the changes before it";

    Tick(panel->MatchCaseBox, false);
    editor->SetText(CWString(u"Ab ab AB ab"));
    EXPECT_EQ(panel->ReplaceAll(), 4);
    EXPECT_EQ(editor->GetText(), CWString(u"xyz xyz xyz xyz"));

    // With nothing left to match, the count is 0 and the text stays as it is.
    EXPECT_EQ(panel->ReplaceAll(), 0);
    EXPECT_EQ(editor->GetText(), CWString(u"xyz xyz xyz xyz"));
}

// "全部替换" replaces exactly what the search finds with the options ticked:
// whole words, case and regular expressions each change the result here.
TEST_F(FindPanelTest, ReplaceAllHonoursEveryOptionOfTheSearch) {
    struct Row {
        const char* name;
        const char16_t* find;
        bool matchCase, wholeWord, regex, wordClass;
        const char16_t* expected;
        std::int32_t replaced;
    } rows[] = {
        {"plain, ignoring case", u"cat", false, false, false, false, u"X Xalog conX X X.\nX_X éX", 8},
        {"plain, matching case", u"cat", true, false, false, false, u"X Xalog conX Cat X.\nX_X éX", 7},
        {"whole word, ignoring case", u"cat", false, true, false, false, u"X catalog concat X X.\ncat_cat écat", 3},
        {"whole word, matching case", u"cat", true, true, false, false, u"X catalog concat Cat X.\ncat_cat écat", 2},
        {"regex, matching case", u"ca[a-z]*", true, false, true, false, u"X X conX Cat X.\nX_X éX", 7},
        {"regex, ignoring case", u"^cat", false, false, true, false, u"X catalog concat Cat cat.\nX_cat écat", 2},
        {"regex with the word class", uR"(\w+_\w+)", false, false, true, true, u"cat catalog concat Cat cat.\nX écat", 1},
        {"regex finding nothing", u"dog", false, false, true, false, u"cat catalog concat Cat cat.\ncat_cat écat", 0},
    };
    // Every row reloads the same two-line text. "cat_cat" and "écat" are not whole words because _
    // and é join the letters, which is why whole word ignoring case finds only cat, Cat and cat.
    Make(u"");
    for (const Row& row : rows) {
        editor->SetText(CWString(u"cat catalog concat Cat cat.\ncat_cat écat"));
        editor->SetSelection(0, 0);
        Tick(panel->MatchCaseBox, row.matchCase);
        Tick(panel->WholeWordBox, row.wholeWord);
        Tick(panel->RegexBox, row.regex);
        Tick(panel->WordClassBox, row.wordClass);
        SetFind(row.find);
        SetReplace(u"X");
        EXPECT_EQ(panel->ReplaceAll(), row.replaced) << row.name;
        EXPECT_EQ(editor->GetText(), CWString(row.expected)) << row.name;
    }
    EXPECT_TRUE(Boxes().empty());
}

// A page keeps a NUL: every way of replacing all puts back each byte of the
// text, the ones after the NUL among them, in one step of undo.
TEST_F(FindPanelTest, ReplaceAllKeepsEveryByteOfATextWithANul) {
    // Built with an explicit length of 14, so the bytes after the NUL stay in the string instead
    // of ending it.
    const std::string text("abc\0def\r\nxyz\r\n", 14);
    struct Row {
        const char* name;
        const char16_t* find;
        bool wholeWord, regex, regexButton;
        std::string expected;
        std::int32_t replaced;
    } rows[] = {
        {"全部替换", u"xyz", false, false, false, std::string("abc\0def\r\nXYZ\r\n", 14), 1},
        {"全部替换 before the NUL", u"c", false, false, false, std::string("abXYZ\0def\r\nxyz\r\n", 16), 1},
        {"全部替换 with 全字", u"xyz", true, false, false, std::string("abc\0def\r\nXYZ\r\n", 14), 1},
        {"全部替换 with 正则", u"x.z", false, true, false, std::string("abc\0def\r\nXYZ\r\n", 14), 1},
        {"正则全部替换", u"x.z", false, false, true, std::string("abc\0def\r\nXYZ\r\n", 14), 1},
        {"正则全部替换 of the line ends", uR"(\r\n)", false, false, true, std::string("abc\0defXYZxyzXYZ", 16), 2},
    };
    Make(u"");
    // Set once for all rows; each row reloads the text, so no row sees another's changes.
    editor->SetEolMode(SC_EOL_CRLF);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // As a page reads its file: nothing to undo.
        ASSERT_TRUE(editor->LoadText(CWString::FromUtf8(text)));
        ASSERT_EQ(editor->GetTextUtf8(), text);
        Tick(panel->WholeWordBox, row.wholeWord);
        Tick(panel->RegexBox, row.regex);
        SetFind(row.find);
        SetReplace(u"XYZ");
        // The regexButton column picks the RegexReplaceAll path; the other rows go through
        // ReplaceAll with the ticked options.
        const std::int32_t replaced = row.regexButton ? panel->RegexReplaceAll() : panel->ReplaceAll();
        EXPECT_EQ(replaced, row.replaced);
        EXPECT_EQ(editor->GetTextUtf8(), row.expected);
        // One undo must restore the loaded text, and since loading left nothing to undo, CANUNDO
        // then being 0 shows the whole replacement was one step.
        editor->SendEditor(SCI_UNDO);
        EXPECT_EQ(editor->GetTextUtf8(), text) << "one undo takes the whole replacement back";
        EXPECT_EQ(editor->SendEditor(SCI_CANUNDO), 0);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FindPanelTest, ReplaceAllByWholeWordKeepsTheCaretAfterTheChangesBeforeIt) {
    Make(u"cat catalog cat");
    Tick(panel->WholeWordBox, true);
    SetFind(u"cat");
    SetReplace(u"tiger");
    // The caret at 12 is the start of the last "cat". Only the first replacement lies before it
    // and adds 2 characters, so the caret moves to 14; the match starting at the caret does not
    // move it.
    editor->SetSelection(12, 12);
    EXPECT_EQ(panel->ReplaceAll(), 2);
    EXPECT_EQ(editor->GetText(), CWString(u"tiger catalog tiger"));
    EXPECT_EQ(editor->GetCurrentPos(), 14) << "moved by the one replacement before it";
}

TEST_F(FindPanelTest, ReplaceAllWithARegexTheSearchRefusesChangesNothingAndSaysSo) {
    Make(u"keep (this)");
    Tick(panel->RegexBox, true);
    SetFind(u"(a");
    SetReplace(u"X");
    // -1 means the pattern was refused: the text is untouched and one notice is shown.
    EXPECT_EQ(panel->ReplaceAll(), -1);
    EXPECT_EQ(editor->GetText(), CWString(u"keep (this)"));
    EXPECT_EQ(Boxes().size(), 1U);
}

TEST_F(FindPanelTest, RegexReplaceAllUsesGroupsAndCase) {
    Make(u"Ann=1\nbob=2");
    // The expression box is not ticked, yet RegexReplaceAll still treats the find text as an
    // expression; ^ and $ match per line, so both lines swap their groups.
    SetFind(uR"(^(\w+)=(\d)$)");
    SetReplace(u"$2 $1");
    EXPECT_EQ(panel->RegexReplaceAll(), 2);
    EXPECT_EQ(editor->GetText(), CWString(u"1 Ann\n2 bob"));

    editor->SetText(CWString(u"Ann ann"));
    SetFind(u"ann");
    SetReplace(u"-");
    // Only MatchCaseBox decides case here: once it is ticked, "Ann" is kept and only "ann" is
    // replaced.
    Tick(panel->MatchCaseBox, true);
    EXPECT_EQ(panel->RegexReplaceAll(), 1);
    EXPECT_EQ(editor->GetText(), CWString(u"Ann -"));
    EXPECT_TRUE(Boxes().empty());
}

// ---- Options and keys --------------------------------------------------------------

TEST_F(FindPanelTest, WholeWordAndRegexExcludeEachOther) {
    Make(u"text");
    // Word class is disabled until the expression box is ticked; whole word and expression form a
    // group of 2 that excludes each other yet stay check boxes.
    EXPECT_EQ(panel->WordClassBox.State, rg_QiaolunAnNiu1::StateDisabled);
    EXPECT_EQ(panel->ExclusiveGroup.GetMemberCount(), 2);
    EXPECT_EQ(panel->RegexBox.RadioStyle, 0) << "the two stay check boxes";

    Tick(panel->RegexBox, true);
    EXPECT_EQ(panel->WordClassBox.State, rg_QiaolunAnNiu1::StateNormal);
    Tick(panel->WordClassBox, true);
    Tick(panel->WholeWordBox, true);
    // Ticking whole word clears the expression box and disables word class, but word class keeps
    // its tick.
    EXPECT_EQ(panel->RegexBox.Checked, 0);
    EXPECT_EQ(panel->WordClassBox.State, rg_QiaolunAnNiu1::StateDisabled);
    EXPECT_EQ(panel->WordClassBox.Checked, 1) << "kept, without effect";
    Tick(panel->RegexBox, true);
    EXPECT_EQ(panel->WholeWordBox.Checked, 0);
    Tick(panel->RegexBox, false);
    EXPECT_EQ(panel->WholeWordBox.Checked, 0) << "both may be off";

    // Changing any option sets SearchPosition back to -1, so the next search starts again from the
    // document start.
    panel->SearchPosition = 5;
    Tick(panel->MatchCaseBox, true);
    EXPECT_EQ(panel->SearchPosition, -1);
}

TEST_F(FindPanelTest, KeysInTheTextBoxes) {
    Make(u"one two two");
    SetFind(u"two");
    auto& find = panel->FindTextBox;
    auto& replace = panel->ReplaceTextBox;

    // Ctrl+F is taken by the panel (returns 1) and makes the box read-only while the key is held,
    // so the letter is not typed; key up makes it editable again, and nothing reaches the notepad.
    EXPECT_EQ(panel->OnTextBoxKeyDown(&find, 'F', kModifierCtrl), 1);
    EXPECT_TRUE(find.IsReadOnly());
    EXPECT_EQ(panel->OnTextBoxKeyUp(&find, 'F', kModifierCtrl), 1);
    EXPECT_FALSE(find.IsReadOnly());
    EXPECT_EQ(find.GetText(), CWString(u"two"));
    EXPECT_TRUE(notepad.keys.empty()) << "Ctrl+F opens nothing";

    // In the find box Ctrl+Enter searches forward from a fresh state, selecting the first "two" at
    // 4 to 7.
    EXPECT_EQ(panel->OnTextBoxKeyDown(&find, VK_RETURN, kModifierCtrl), 1);
    panel->OnTextBoxKeyUp(&find, VK_RETURN, kModifierCtrl);
    EXPECT_FALSE(find.IsReadOnly());
    EXPECT_EQ(Selected(), (Selection{4, 7})) << "Ctrl+Enter searches forward";

    // In the replacement box Ctrl+Enter is still taken but starts no search: the selection stays 4
    // to 7 instead of moving to 8 to 11.
    EXPECT_EQ(panel->OnTextBoxKeyDown(&replace, VK_RETURN, kModifierCtrl), 1);
    panel->OnTextBoxKeyUp(&replace, VK_RETURN, kModifierCtrl);
    EXPECT_FALSE(replace.IsReadOnly());
    EXPECT_EQ(Selected(), (Selection{4, 7})) << "not in the replacement box";

    // Ctrl let go first: the box still becomes editable again.
    panel->OnTextBoxKeyDown(&find, 'H', kModifierCtrl);
    // The key up arrives with modifier 0, as when Ctrl is let go first, and the box still becomes
    // editable.
    panel->OnTextBoxKeyUp(&find, 'H', 0);
    EXPECT_FALSE(find.IsReadOnly());

    // F3 is not one of the panel's keys, so it goes to DispatchHotKey and the host's 7 comes back
    // as the result.
    EXPECT_EQ(panel->OnTextBoxKeyDown(&find, VK_F3, 0), 7) << "other keys go to the notepad's hot keys";
    ASSERT_EQ(notepad.keys.size(), 1u);
    EXPECT_EQ(notepad.keys[0], std::make_pair(VK_F3, 0));

    // Through the window layer: the bound key event reaches the panel.
    notepad.keys.clear();
    // Sent as a window message to the text box rather than by calling the handler, showing that
    // the binding routes the key through the panel to the host.
    replace.SendMessage(WM_KEYDOWN, VK_F4, 0);
    ASSERT_EQ(notepad.keys.size(), 1u);
    EXPECT_EQ(notepad.keys[0].first, VK_F4);
}

// ---- Settings and layout -----------------------------------------------------------

TEST_F(FindPanelTest, ClosingSavesTheSectionAndANewPanelRestoresIt) {
    Make(u"text");
    // In a fresh folder there are no saved settings, so the find box shows its prompt text.
    EXPECT_EQ(panel->FindTextBox.GetText(), CWString(u"要查找的内容，支持多行内容，按下Ctrl+回车键开始查找。"));
    Tick(panel->MatchCaseBox, true);
    Tick(panel->RegexBox, true);
    Tick(panel->WordClassBox, true);
    SetFind(u"first\r\nsecond");
    SetReplace(u"新的");
    // Closing hides the panel and writes its section to the settings file, which is then read back
    // on its own as UTF-16.
    Click(panel->CloseButton);
    EXPECT_FALSE(panel->IsVisible());

    rg_QiaolunMFCZuJianPeiZhiLei file;
    file.Load(settingsPath, rg_QiaolunPeiZhiLei::LoadUtf16);
    file.CurrentSection = CWString(kFindPanelSection);
    EXPECT_EQ(file.GetBool(u"巧纶选中框区分大小写", false), true);
    // Each default is the opposite of the expected value, so a key that was never written would
    // fail the check.
    EXPECT_EQ(file.GetBool(u"巧纶选中框完整匹配", true), false);
    EXPECT_EQ(file.GetBool(u"巧纶选中框正则查找", false), true);
    EXPECT_EQ(file.GetBool(u"巧纶选中框\\w等于[a-z0-9A-Z]", false), true);
    EXPECT_EQ(file.GetText(u"编辑框查找内容"), CWString(u"first\r\nsecond"));
    EXPECT_EQ(file.GetText(u"编辑框替换内容"), CWString(u"新的"));

    // A second panel on the same editor must restore the texts and ticks and apply them, which
    // enables word class; it starts with SearchPosition at -1.
    panel.reset();
    MakePanel();
    EXPECT_EQ(panel->FindTextBox.GetText(), CWString(u"first\r\nsecond"));
    EXPECT_EQ(panel->ReplaceTextBox.GetText(), CWString(u"新的"));
    EXPECT_EQ(panel->MatchCaseBox.Checked, 1);
    EXPECT_EQ(panel->RegexBox.Checked, 1);
    EXPECT_EQ(panel->WordClassBox.State, rg_QiaolunAnNiu1::StateNormal) << "the loaded options are applied";
    EXPECT_EQ(panel->SearchPosition, -1);
}

// Each row sets DisplayScale before Make, since sizes are fixed when the panel is built, and then
// frees panel, editor and form in TearDown's order before the next row.
TEST_F(FindPanelTest, LayoutAtTwoScales) {
    struct Row {
        double scale;
        int width, height;
        int findLeft, findWidth, replaceLeft, closeLeftAfterResize;
    } rows[] = {
        {1.0, 1045, 108, 9, 324, 528, 1200 - 26},
        {1.5, 1568, 162, 14, 486, 792, 1200 - 39},
    };
    for (const Row& row : rows) {
        DisplayScale = row.scale;
        Make(u"");
        EXPECT_EQ(panel->GetWidth(), row.width) << row.scale;
        EXPECT_EQ(panel->GetHeight(), row.height) << row.scale;
        EXPECT_EQ(panel->FindTextBox.GetLeft(), row.findLeft) << row.scale;
        EXPECT_EQ(panel->FindTextBox.GetWidth(), row.findWidth) << row.scale;
        EXPECT_EQ(panel->ReplaceTextBox.GetLeft(), row.replaceLeft) << row.scale;
        EXPECT_TRUE(panel->FindTextBox.IsMultiLine());
        // After widening to 1200 the close button keeps a fixed distance from the right edge, 26
        // pixels at scale 1 and 39 at 1.5, and stays at the top.
        panel->SetSize(1200, row.height);
        EXPECT_EQ(panel->CloseButton.GetLeft(), row.closeLeftAfterResize) << row.scale;
        EXPECT_EQ(panel->CloseButton.GetTop(), 0);
        panel.reset();
        editor.reset();
        form.reset();
    }
}

} // namespace
