// The notepad's commands other than loading and saving: one handler per
// command id, looked up in one table.
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include "base/OleDate.h"
#include "base/ui/Dialogs.h"
#include "base/ui/EditorPrinting.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "controls/BannerSettings.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FileHelpers.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadTexts.h"
#include "text/DateTimeFields.h"
#include "text/PathText.h"

using Window = rg_DuoBiaoQianJiShiBenZhuChuangKouLei;

// Each static handler runs one command on the window, most of them on the current document, and
// does nothing when there is none. Being the window's friend, they can reach its private members
// such as CloseRange, ShowFindPanel and the find panel's buttons.
struct NotepadCommands {
    static void Close(Window& w) { w.CloseDocument(-1, 0, 0, 0, 0); }
    // With the first tab current, last is -1, so the range is empty and nothing closes. With tab 3
    // current, tabs 2, 1 and 0 close, in that order.
    static void CloseLeft(Window& w) { w.CloseRange(0, w.CurrentIndex - 1, -1); }
    static void CloseRight(Window& w) { w.CloseRange(w.CurrentIndex + 1, w.DocumentCount() - 1, -1); }
    // The current tab is passed as `keep`, so every other tab in [0, count-1] is tried.
    static void CloseOthers(Window& w) { w.CloseRange(0, w.DocumentCount() - 1, w.CurrentIndex); }
    static void CloseAll(Window& w) { w.CloseAllDocuments(0); }

    // Choosing the line end a page already has returns at once, so the page is not marked
    // modified. The three check marks are set together, so at most one of them stays checked.
    static void LineEnds(Window& w, std::int32_t type) {
        rg_JiShiBenWenDang* document = w.CurrentDocument();
        if (!document || document->LineBreak == type) {
            return;
        }
        document->LineBreak = type;
        rg_QiaolunHuoHuaBianJiKuang1& editor = document->Editor;
        // The mode is set first because SCI_CONVERTEOLS below converts to whatever GetEolMode
        // returns.
        editor.SetEolMode(EolModeOfType(type));
        w.Menus.SetChecked(kCmdLineEndWin, type == kLineBreakWindows);
        w.Menus.SetChecked(kCmdLineEndUnix, type == kLineBreakUnix);
        w.Menus.SetChecked(kCmdLineEndMac, type == kLineBreakMac);
        editor.SendEditor(SCI_CONVERTEOLS, static_cast<std::uintptr_t>(editor.GetEolMode()));
        // Modified until a save writes the choice, also when nothing was converted.
        document->MarkFormatChosen(true);
        // The tab shows the page as modified even when no line end was converted, so the choice
        // reaches the file on the next save.
        w.SetTabTitle(document->Path, kDocumentModified);
        w.UpdateStatusBar(*document, 0);
    }
    static void LineEndsWindows(Window& w) { LineEnds(w, kLineBreakWindows); }
    static void LineEndsUnix(Window& w) { LineEnds(w, kLineBreakUnix); }
    static void LineEndsMac(Window& w) { LineEnds(w, kLineBreakMac); }

    // The menu check mark holds the wrap option; ToggleMenuCheck returns its new state. Only the
    // current editor is switched here.
    static void Wrap(Window& w) {
        const int on = ToggleMenuCheck(kCmdWrap, w);
        if (rg_QiaolunHuoHuaBianJiKuang1* editor = w.CurrentEditor()) {
            editor->SetWrapMode(on ? SC_WRAP_CHAR : SC_WRAP_NONE);
        }
    }

    static void CopyPath(Window& w) {
        if (const rg_JiShiBenWenDang* document = w.CurrentDocument()) {
            rg_ui::SetClipboardText(document->Path);
        }
    }

    // A new page has no file yet, and a file that has gone fails NotepadFileExists too. Both cases
    // get the message instead of an explorer window.
    static void OpenFolder(Window& w) {
        const rg_JiShiBenWenDang* document = w.CurrentDocument();
        if (document && NotepadFileExists(document->Path)) {
            ShowInExplorer(document->Path);
            return;
        }
        rg_ui::ShowMessageBox(nullptr, CWString::Const(u"请先保存文件再打开所在文件夹！"), CWString::Const(u"信息:"),
                              MB_ICONINFORMATION);
    }

    static void CountCharacters(Window& w) {
        rg_QiaolunHuoHuaBianJiKuang1* editor = w.CurrentEditor();
        // GetLength counts UTF-16 units, so a character outside the basic plane adds 2 to the
        // count. With no current editor the box says 0.
        const int count = editor ? editor->GetText().GetLength() : 0;
        rg_ui::ShowMessageBox(&w, CWString::Const(u"全文字数：").AppendInt(count), CWString::Const(u"信息:"), MB_OK);
    }

    // An empty path asks OpenPage for a new page, which may be the untouched current one. Its head
    // is selected.
    static void NewPage(Window& w) { w.SelectPage(w.OpenPage(CWString(), 0, 0), 1); }
    static void NewTenPages(Window& w) {
        int first = -1;
        for (int i = 0; i < 10; ++i) {
            // keepLayout 1 defers the strip's layout for each of the ten pages. `first` keeps the
            // index from the first call, and that page is selected at the end.
            const int index = w.OpenPage(CWString(), 1, 0);
            first = first < 0 ? index : first;
        }
        w.SelectPage(first, 1);
    }

    static void Open(Window& w) {
        rg_ui::FileDialogOptions options;
        options.Title = CWString::Const(u"打开文件，可选多个：");
        // Each pair is a caption and its patterns, separated by "|". The last pair admits any
        // file.
        options.Filter = CWString::Const(
            u"常见文件(*.htm;*.html;*.txt;*.ini;*.css;*.js)|*.htm;*.html;*.txt;*.ini;*.css;*.js|"
            u"常见源码文件(*.log;*.h;*.cpp;*.c;*.cs;*.vbs;*.bat;*.cmd;*.py;*.php;*.asp;*.jsp;*.do)|"
            u"*.log;*.h;*.cpp;*.c;*.cs;*.vbs;*.bat;*.cmd;*.py;*.php;*.asp;*.jsp;*.do|全部文件(*.*)|*.*");
        options.MultiSelect = true;
        const std::vector<CWString> chosen = rg_ui::ShowOpenFileDialog(&w, options);
        // A cancelled dialog gives an empty list and opens nothing. With no `failed` list,
        // OpenFiles shows the failures itself.
        if (!chosen.empty()) {
            w.OpenFiles(chosen);
        }
    }

    // Find and Replace open the same panel; they differ only in which box takes the focus.
    static void Find(Window& w) { w.ShowFindPanel(w.FindPanel.FindTextBox); }
    static void Replace(Window& w) { w.ShowFindPanel(w.FindPanel.ReplaceTextBox); }
    static void ToggleFindPanel(Window& w) { w.ToggleFindPanel(); }
    // The panel's own click handler runs as though its button had been pressed, so hot keys search
    // the same way the buttons do.
    static void FindNext(Window& w) { w.FindPanel.OnButtonClicked(&w.FindPanel.FindNextButton, 0); }
    static void FindPrevious(Window& w) { w.FindPanel.OnButtonClicked(&w.FindPanel.FindPreviousButton, 0); }

    static void AlwaysOnTop(Window& w) {
        // The settings are written before the window's top-most state changes. The saved check
        // mark is what the next start reads.
        const int on = ToggleMenuCheck(kCmdAlwaysOnTop, w);
        w.ReadWriteSettings(1);
        w.SetTopMost(on != 0);
    }
    // The options kept in the settings: the calculation's and closing's.
    static void Option(Window& w, int id) {
        // The check mark is the option itself; writing the settings at once keeps it if the
        // program later ends without a normal close.
        ToggleMenuCheck(id, w);
        w.ReadWriteSettings(1);
    }
    static void AskBeforeClosing(Window& w) { Option(w, kCmdAskBeforeClosing); }
    static void SaveWhenOpenedAgain(Window& w) { Option(w, kCmdSaveWhenOpenedAgain); }
    static void CalculateOnEnter(Window& w) { Option(w, kCmdCalculateOnEnter); }
    static void CalculateOnEquals(Window& w) { Option(w, kCmdCalculateOnEquals); }
    static void NoNewLineAfterCalculation(Window& w) { Option(w, kCmdNoNewLineAfterCalculation); }
    static void NoCalculationOnCtrlEnter(Window& w) { Option(w, kCmdNoCalculationOnCtrlEnter); }

    static void EvaluateSelection(Window& w) {
        if (rg_JiShiBenWenDang* document = w.CurrentDocument()) {
            document->EvaluateSelection();
        }
    }
    static void CalculationHelp(Window&) { ShowInputBox(CalculationHelpText(), CWString(), CWString()); }
    static void About(Window&) { ShowInputBox(NotepadIntroductionText(), CWString(), CWString::Const(u"疑点说明")); }

    // With no current editor, the text is dropped.
    static void Insert(Window& w, const CWString& text) {
        if (rg_QiaolunHuoHuaBianJiKuang1* editor = w.CurrentEditor()) {
            editor->InsertText(text);
        }
    }
    // Gives an empty text when there is no editor, so the tag helpers still get a value.
    static CWString Selected(Window& w) {
        rg_QiaolunHuoHuaBianJiKuang1* editor = w.CurrentEditor();
        return editor ? editor->GetSelectedText() : CWString();
    }
    // Each bracketed field of the pattern is filled from the local time at the moment of the
    // command.
    static void InsertDate(Window& w) {
        Insert(w, FormatDateTimeText(CWString::Const(u"[年]/[月]/[日]"), LocalNowOleDate()));
    }
    static void InsertTime(Window& w) {
        Insert(w, FormatDateTimeText(CWString::Const(u"[时]:[分]:[秒]"), LocalNowOleDate()));
    }
    static void InsertDateTime(Window& w) {
        Insert(w, FormatDateTimeText(CWString::Const(u"[年]/[月]/[日] [时]:[分]:[秒]"), LocalNowOleDate()));
    }
    static void InsertImageTag(Window& w) { Insert(w, ImageTagText(Selected(w))); }
    static void InsertLinkTag(Window& w) { Insert(w, LinkTagText(Selected(w))); }
    static void InsertParagraphTag(Window& w) { Insert(w, ParagraphTagText(Selected(w))); }
    static void InsertLineBreakTag(Window& w) { Insert(w, CWString::Const(kLineBreakTagText)); }

    static void Print(Window& w) {
        rg_JiShiBenWenDang* document = w.CurrentDocument();
        // Printing needs the editor's window, since without one the editor holds no text. The job
        // is named after the file name alone.
        if (document && document->Editor.HasWindow()) {
            PrintEditorText(&w, document->Editor, GetFileName(document->Path));
        }
    }

    static void DefaultForTxt(Window& w) {
        // An embedded notepad neither toggles nor applies the association, so the check mark stays
        // as it was.
        if (w.Embedded) {
            return;
        }
        const int on = ToggleMenuCheck(kCmdDefaultForTxt, w);
        w.ReadWriteSettings(1);
        w.ApplyDefaultForTxt(on != 0);
    }

    static void HomePage(Window&) { OpenWebAddress(NotepadHomePageAddress()); }

    // 60000 and 60101..60129.
    static void RecentFile(Window& w, int id) {
        // An id with no path gives an empty path, which fails the existence check. A recent file
        // that has since gone opens nothing and shows no message.
        const CWString path = w.RecentMenuPaths.Get(id, CWString());
        if (NotepadFileExists(path)) {
            w.OpenFiles({path});
        }
    }
};

namespace {

// One command id and the handler that runs it.
struct CommandRow {
    int Id;
    void (*Run)(Window&);
};

// The table is searched from the top and the first match wins. An id that appears in neither this
// table nor RunFileCommand's lists is treated as a recent file, or ignored if it is below the
// recent-file range.
constexpr CommandRow kCommands[] = {
    {kCmdClose, &NotepadCommands::Close},
    {kCmdCloseLeft, &NotepadCommands::CloseLeft},
    {kCmdCloseRight, &NotepadCommands::CloseRight},
    {kCmdCloseOthers, &NotepadCommands::CloseOthers},
    {kCmdCloseAll, &NotepadCommands::CloseAll},
    {kCmdLineEndWin, &NotepadCommands::LineEndsWindows},
    {kCmdLineEndUnix, &NotepadCommands::LineEndsUnix},
    {kCmdLineEndMac, &NotepadCommands::LineEndsMac},
    {kCmdWrap, &NotepadCommands::Wrap},
    {kCmdCopyPath, &NotepadCommands::CopyPath},
    {kCmdOpenFolder, &NotepadCommands::OpenFolder},
    {kCmdCountCharacters, &NotepadCommands::CountCharacters},
    {kCmdNewPage, &NotepadCommands::NewPage},
    {kCmdNewTenPages, &NotepadCommands::NewTenPages},
    {kCmdOpen, &NotepadCommands::Open},
    {kCmdFind, &NotepadCommands::Find},
    {kCmdReplace, &NotepadCommands::Replace},
    {kCmdToggleFindPanel, &NotepadCommands::ToggleFindPanel},
    {kCmdFindNext, &NotepadCommands::FindNext},
    {kCmdFindPrevious, &NotepadCommands::FindPrevious},
    {kCmdAlwaysOnTop, &NotepadCommands::AlwaysOnTop},
    {kCmdAskBeforeClosing, &NotepadCommands::AskBeforeClosing},
    {kCmdSaveWhenOpenedAgain, &NotepadCommands::SaveWhenOpenedAgain},
    {kCmdCalculateOnEnter, &NotepadCommands::CalculateOnEnter},
    {kCmdCalculateOnEquals, &NotepadCommands::CalculateOnEquals},
    {kCmdNoNewLineAfterCalculation, &NotepadCommands::NoNewLineAfterCalculation},
    {kCmdNoCalculationOnCtrlEnter, &NotepadCommands::NoCalculationOnCtrlEnter},
    {kCmdEvaluateSelection, &NotepadCommands::EvaluateSelection},
    {kCmdCalculationHelp, &NotepadCommands::CalculationHelp},
    {kCmdAbout, &NotepadCommands::About},
    {kCmdInsertDate, &NotepadCommands::InsertDate},
    {kCmdInsertTime, &NotepadCommands::InsertTime},
    {kCmdInsertDateTime, &NotepadCommands::InsertDateTime},
    {kCmdInsertImageTag, &NotepadCommands::InsertImageTag},
    {kCmdInsertLinkTag, &NotepadCommands::InsertLinkTag},
    {kCmdInsertParagraphTag, &NotepadCommands::InsertParagraphTag},
    {kCmdInsertLineBreakTag, &NotepadCommands::InsertLineBreakTag},
    {kCmdPrint, &NotepadCommands::Print},
    {kCmdDefaultForTxt, &NotepadCommands::DefaultForTxt},
    {kCmdHomePage, &NotepadCommands::HomePage},
};

} // namespace

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnMenuCommand(rg_CaiChanLei*, int, int id) {
    // File commands are tried before this table, so an id that both claim is handled as a file
    // command.
    if (RunFileCommand(id)) {
        return 0;
    }
    for (const CommandRow& row : kCommands) {
        if (row.Id == id) {
            row.Run(*this);
            return 0;
        }
    }
    // Submenu headers and roots have no command; the rest are recent files.
    if (id >= kCmdFirstRecentFile) {
        NotepadCommands::RecentFile(*this, id);
    }
    return 0;
}

// Tabs close from `last` down to `first`, so closing one never shifts the indices still to be
// visited. Example: five tabs with tab 2 current, CloseOthers closes 4, 3, 1, 0; a cancel at tab 3
// leaves 0, 1 and 2 open. The remembered document is selected again at the end.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CloseRange(int first, int last, int keep) {
    RememberCurrent();
    for (int i = last; i >= first; --i) {
        // keepSelection and keepLayout are 1 for each close, and cancelAll 1 lets the user stop
        // the whole range. Only -1 (a cancel or a failed save) breaks the loop.
        if (i != keep && CloseDocument(i, 1, 1, 1, 0) == -1) {
            break;
        }
    }
    ReselectRemembered();
}
