/*
 * Runs the main window of a multi-tab notepad: one strip of tab heads, a menu button at the
 * strip's right end, an editor for the current document, an optional find panel and a seven-part
 * status bar. Documents and tab heads share indexes, so every path that adds or removes a page
 * (OpenPage, CloseDocument, ResetTabs) changes both lists together. Per-document details are kept
 * in four maps keyed by document pointer, and each is cleared whenever a document leaves. Layout
 * stays off (Tabs.AutoLayout is 0) from construction until OnCreated has the first pages ready.
 * Settings are read in OnCreated and written when files are opened and when closing is asked.
 */
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FileHelpers.h"
#include "core/TextEncodings.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadHotKeys.h"
#include "notepad/NotepadTexts.h"
#include "text/KeywordList.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

// Seven status parts, each group ended by a blank line and led by its designed width; the first
// six widths repeat kStatusPartWidths, and the last part's width is -1, as LayoutControls also
// sets it.
const char16_t kNotepadStatusParts[] =
    u"230\n0\n-1\n位置\n\n100\n0\n-1\n状态\n\n150\n0\n-1\n换行类型\n\n160\n0\n-1\n字数\n\n"
    u"160\n0\n-1\n行数\n\n180\n0\n-1\n编码\n\n-1\n0\n-1\n其它\n";

// Returns the designed widths unchanged while the space left after them is at least 2/5 of the
// bar; otherwise scales every part so that together they fill 3/5 of the width, but never below
// 0.55 of the design. Example with the designed sum 980: width 2000 leaves 1020, and 1020*5 >=
// 4000, so the design stays; width 1200 leaves 220, so factor = 720/980 ≈ 0.7347, giving 168, 73,
// 110, 117, 117, 132; width 800 gives 0.49, raised to 0.55, so 230 becomes 126.
std::vector<int> FitNotepadStatusParts(const std::vector<int>& designed, int width) {
    int fixed = 0;
    for (const int w : designed) {
        fixed += w;
    }
    const int last = width - fixed;
    // A zero or negative sum would make the factor meaningless, so such a design is returned as it
    // is.
    if (fixed <= 0 || last * 5 >= width * 2) {
        return designed;
    }
    double factor = (width - width * 2.0 / 5.0) / fixed;
    factor = factor < 0.55 ? 0.55 : factor;
    std::vector<int> fitted;
    for (const int w : designed) {
        // The cast truncates, so the fitted sum can fall a few pixels short of the target (717
        // rather than 720 in the 1200 example).
        fitted.push_back(static_cast<int>(w * factor));
    }
    return fitted;
}

namespace {

using Window = rg_DuoBiaoQianJiShiBenZhuChuangKouLei;

// The designed widths of the six fixed parts of kNotepadStatusParts.
constexpr int kStatusPartWidths[] = {230, 100, 150, 160, 160, 180};

constexpr char16_t kFontText[] = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr char16_t kVersionSuffix[] = u" v[版本名称]";
constexpr int kMaxStoredRecentFiles = 30;
constexpr double kHeadIconScale = 0.9;

// Every handler is bound with Receiver as its owner, so the owner is always this window and the
// cast holds.
Window& Self(CBaseObject* owner) {
    return *static_cast<Window*>(owner);
}

// std::to_string yields ASCII digits and a possible '-', so each char widens unchanged into a
// char16_t.
CWString Number(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return CWString(std::u16string(digits.begin(), digits.end()));
}

} // namespace

rg_DuoBiaoQianJiShiBenZhuChuangKouLei::rg_DuoBiaoQianJiShiBenZhuChuangKouLei() {
    // The caption includes kVersionSuffix; OnCreated either removes it when embedded or hands the
    // handle to ApplyVersionToTitle.
    SetCaption(CWString::Const(u"巧纶·多标签记事本 v[版本名称]"));
    // Kept at 0 until OnCreated so that LayoutControls does nothing while the controls are still
    // being created.
    Tabs.AutoLayout = 0;
    SetWindowMenu(&Menus);
    Menus.EnsureMenu();
    SetAnsiCaptions();
    HotKeys.Triggered.Bind([](CBaseObject*, CBaseObject*, std::intptr_t, int) { return 0; }, Receiver);
    MenuButton.SetFontText(CWString::Const(kFontText));
    MenuButton.SetCaption(CWString::Const(u"≡"));
    MenuButton.SetTooltip(CWString::Const(u"主菜单"));
    // The destructor clears this registration only if it still points to this window.
    SetNotepadDocumentHost(this);
}

rg_DuoBiaoQianJiShiBenZhuChuangKouLei::~rg_DuoBiaoQianJiShiBenZhuChuangKouLei() {
    if (HasWindow()) {
        // Deleted with its window open: no destroyed event will reach us.
        m_linkServer.Close();
        WriteInstanceWindowHandle(0);
    }
    // Destruction begins before the members are cleared, so IsBeingDestroyed already holds for any
    // handler that the clearing might still trigger.
    BeginControlDestruction(*this, Receiver);
    DestroyButtonMember(MenuButton);
    if (GetNotepadDocumentHost() == this) {
        SetNotepadDocumentHost(nullptr);
    }
    // The pointer-keyed maps and the remembered pointer are emptied together with the document
    // list, so none of them refers to a removed document.
    RememberedDocument = nullptr;
    m_unreadable.clear();
    m_readElsewhere.clear();
    m_undecoded.clear();
    m_named.clear();
    Documents.RemoveAll();
    SetWindowMenu(nullptr);
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::DesignedWidth() const {
    return DesignedPixels(1200);
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::DesignedHeight() const {
    return DesignedPixels(720);
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::BindEvents() {
    BindToMember<&Window::OnCreated>(ContainerCreated, Receiver);
    BindToMember<&Window::OnDestroyed>(Destroyed, Receiver);
    SizeChanged.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int) {
            // Each handler checks IsBeingDestroyed first, so no event reaches a half-destroyed
            // window.
            if (!owner->IsBeingDestroyed()) {
                Self(owner).LayoutControls();
            }
            return 0;
        },
        Receiver);
    FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, const std::vector<CWString>& paths) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).OpenFiles(paths);
        },
        Receiver);
    MenuCommand.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_CaiChanLei* menu, int extra,
                        int id) { return owner->IsBeingDestroyed() ? 0 : Self(owner).OnMenuCommand(menu, extra, id); },
                     Receiver);
    QueryClose.Bind([](CBaseObject* owner, CBaseObject*,
                       std::intptr_t) { return owner->IsBeingDestroyed() ? 0 : Self(owner).OnCloseQuery(); },
                    Receiver);
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam,
           std::intptr_t lParam) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).OnInstanceMessage(message, wParam, lParam);
        },
        Receiver);
    // Attached after the window's own events are bound.
    AttachListener();

    Tabs.HeadRightClicked.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int index) {
            if (!owner->IsBeingDestroyed()) {
                Self(owner).ShowTabMenu(sender, index);
            }
            return 0;
        },
        Receiver);
    MenuButton.Clicked.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            if (!owner->IsBeingDestroyed()) {
                Window& self = Self(owner);
                // The button's bottom-left corner, turned into screen coordinates, so the main
                // menu drops just below the button.
                int x = 0;
                int y = self.MenuButton.GetHeight();
                self.MenuButton.ClientToScreen(x, y);
                self.ShowMainMenu(x, y);
            }
            return 0;
        },
        Receiver);
    Tabs.TabChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int index) {
            // Only events raised by this window's own strip are acted on.
            if (!owner->IsBeingDestroyed() && sender == &Self(owner).Tabs) {
                Self(owner).OnTabChanged(index);
            }
            return 0;
        },
        Receiver);
    // The strip has no page windows, so a click raises no TabChanged: the
    // head the click highlighted is the document to show.
    Tabs.HeadSelected.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int) {
            if (!owner->IsBeingDestroyed() && sender == &Self(owner).Tabs) {
                Self(owner).OnTabChanged(Self(owner).Tabs.CurrentIndex);
            }
            return 0;
        },
        Receiver);
    Tabs.HeadDoubleClicked.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int index) {
            if (!owner->IsBeingDestroyed() && sender == &Self(owner).Tabs) {
                Self(owner).OnHeadDoubleClicked(index);
            }
            return 0;
        },
        Receiver);
    Tabs.HeadHeightChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
            if (!owner->IsBeingDestroyed() && sender == &Self(owner).Tabs) {
                Self(owner).OnHeadHeightChanged();
            }
            return 0;
        },
        Receiver);
}

// Must be applied before the strip's window is created, since CreateControls calls this right
// before CreateChildAtDesign.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ApplyTabStripSettings() {
    Tabs.HeadHeight = 26;
    Tabs.HeadPadding = 5;
    Tabs.HoverBrighten = 0;
    Tabs.PictureTransparentColour = 0;
    Tabs.HeadStyle = 2;
    Tabs.WrapRows = 1;
    Tabs.ExactMeasure = 1;
    Tabs.SetFontText(CWString::Const(kFontText), 1);
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first
    ApplyTabStripSettings();
    // Positions are in design units for the 1200x720 design; LayoutControls moves everything again
    // once AutoLayout is on.
    CreateChildAtDesign(Tabs, *this, 0, 0, 1062, 32, 102);
    StatusBar.SetFontText(CWString::Const(kFontText));
    StatusBar.SetPartsText(CWString::Const(kNotepadStatusParts));
    CreateChildAtDesign(StatusBar, *this, 0, 691, 1197, 24, 103);
    CreateChildAtDesign(MenuButton, *this, 1062, 0, 26, 26, 104);
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnCreated() {
    // An embedded window drops the version suffix; a standalone one registers its handle and
    // starts the link server.
    if (Embedded) {
        CWString title = GetCaption();
        title.Replace(kVersionSuffix, u"");
        SetCaption(title);
    } else {
        WriteInstanceWindowHandle(GetHandle());
        StartLinkServer();
        ApplyVersionToTitle(GetHandle());
    }
    // Mode 0 reads the settings, which restores the menu checks, the window position and the
    // recent files.
    ReadWriteSettings(0);
    // With nothing to open, one empty page is made and selected; layout is turned on only after
    // the page exists.
    if (PathsToOpen.GetCount() == 0) {
        OpenPage(CWString(), 0, 0);
        Tabs.AutoLayout = 1;
        RelayoutTabs();
        SelectPage(0, 0);
    } else {
        // Layout is turned on before OpenFiles, so that its SelectPage and RelayoutTabs take
        // effect.
        Tabs.AutoLayout = 1;
        std::vector<CWString> paths;
        for (int i = 0; i < PathsToOpen.GetCount(); ++i) {
            paths.push_back(PathsToOpen.GetItem(i));
        }
        OpenFiles(paths);
    }
    if (Embedded) {
        // The same item is left out of ReadWriteSettings when embedded, so it is neither stored
        // nor usable there.
        Menus.SetDisabled(kCmdDefaultForTxt, true);
    }
    // Closing hid the window before it went; made again, it opens as a new one does.
    if (!IsVisible()) {
        Show();
    }
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnDestroyed() {
    m_linkServer.Close();
    WriteInstanceWindowHandle(0);
    // A window created again starts as a new one: no leftover page without a head.
    ResetTabs();
}

// Clears every per-document record first, then destroys and removes the heads from the front until
// none are left; CurrentIndex becomes -1 and AutoLayout 0, just as in a newly built window.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ResetTabs() {
    RememberedDocument = nullptr;
    FindPanel.TargetEditor.Target = nullptr;
    m_unreadable.clear();
    m_readElsewhere.clear();
    m_undecoded.clear();
    m_named.clear();
    Documents.RemoveAll();
    CurrentIndex = -1;
    while (Tabs.GetHeadCount() > 0) {
        if (rg_QiaolunAnNiu1* head = Tabs.GetHead(0)) {
            head->DestroyWnd();
        }
        Tabs.Heads.RemoveAt(0);
    }
    Tabs.CurrentIndex = 0;
    Tabs.AutoLayout = 0;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::RelayoutTabs() {
    Tabs.Relayout();
}

// 0 until the strip has a window, so editors are then placed at the top edge.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::GetHeadStripHeight() {
    return Tabs.HasWindow() ? Tabs.GetHeight() : 0;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::LayoutControls() {
    // Nothing is placed until the window has a client area and OnCreated has switched layout on.
    if (!HasWindow() || GetClientWidth() <= 0 || GetClientHeight() <= 0 || Tabs.AutoLayout == 0) {
        return;
    }
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    // The menu button keeps the strip's right end.
    const int buttonWidth = MenuButton.HasWindow() ? MenuButton.GetWidth() : 0;
    Tabs.Move(0, 0, width - buttonWidth, Tabs.GetHeight());
    if (MenuButton.HasWindow()) {
        MenuButton.SetPosition(width - buttonWidth, 0);
    }
    if (rg_QiaolunHuoHuaBianJiKuang1* editor = CurrentEditor()) {
        PlaceEditor(*editor);
    }
    // The find panel sits just above the status bar; PlaceEditor takes its height from the
    // editor's space.
    if (IsFindPanelShown()) {
        const int panelHeight = FindPanel.GetHeight();
        FindPanel.Move(0, height - StatusBar.GetHeight() - panelHeight, width, panelHeight);
    }
    StatusBar.Move(0, height - StatusBar.GetHeight(), width, StatusBar.GetHeight());
    // Only the designed layout of seven parts is refitted; the fitted six widths plus -1 for the
    // last part, e.g. 168, 73, 110, 117, 117, 132, -1 at width 1200.
    if (StatusBar.GetPartCount() == 7) {
        std::vector<int> designed;
        for (const int w : kStatusPartWidths) {
            designed.push_back(w);
        }
        std::vector<int> parts = FitNotepadStatusParts(designed, width);
        parts.push_back(-1);
        StatusBar.SetParts(parts);
    }
}

// The editor fills the space between the head strip and the find panel or status bar. Example:
// client 1200x720, strip 32, status bar 24, panel hidden: the editor goes to y 32 with height
// 720-24-32 = 664.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::PlaceEditor(rg_QiaolunHuoHuaBianJiKuang1& editor) {
    if (!HasWindow()) {
        return;
    }
    const int top = GetHeadStripHeight();
    const int panel = IsFindPanelShown() ? FindPanel.GetHeight() : 0;
    const int width = GetClientWidth();
    const int height = GetClientHeight() - StatusBar.GetHeight() - top - panel;
    // An editor without a window is created through the document that owns it, found by comparing
    // addresses.
    if (!editor.HasWindow()) {
        for (int i = 0; i < Documents.GetCount(); ++i) {
            if (rg_JiShiBenWenDang* document = DocumentAt(i); document && &document->Editor == &editor) {
                document->CreateEditor();
                break;
            }
        }
    }
    // Creation may fail; then the editor is neither moved nor given to the find panel.
    if (!editor.HasWindow()) {
        return;
    }
    editor.Move(0, top, width, height);
    editor.Show();
    // Find and replace work on whichever editor was placed last, which is the shown one.
    FindPanel.TargetEditor.Target = &editor;
}

// Only A–Z are lowered, so "HTM", "Html" and "TXT" match; a missing or other extension gives
// IconOther.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::TabIcon(const CWString& path) const {
    CWString extension = GetExtension(path);
    std::u16string lower(extension.View());
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    if (lower == u"html" || lower == u"htm") {
        return IconHtml;
    }
    if (lower == u"txt") {
        return IconTxt;
    }
    if (lower == u"ini") {
        return IconIni;
    }
    return IconOther;
}

// Null when CurrentIndex names no document, e.g. -1 after ResetTabs.
rg_JiShiBenWenDang* rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CurrentDocument() const {
    return DocumentAt(CurrentIndex);
}

rg_QiaolunHuoHuaBianJiKuang1* rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CurrentEditor() const {
    rg_JiShiBenWenDang* document = CurrentDocument();
    return document ? &document->Editor : nullptr;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CaptionHead(int index, const CWString& caption, int keepLayout, int icon,
                                                        double scale) {
    Tabs.SetTab(index, caption, keepLayout, icon, scale);
}

// Folders are reported (EISDIR) and skipped; every other path gets a page, and only the first path
// is marked as the first of its batch and chooses the selection. If the first path is a folder,
// nothing is selected and the tabs are only laid out again. Returns 0 in every case.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OpenFiles(const std::vector<CWString>& paths,
                                                     std::vector<OpenFailure>* failed) {
    int selected = -1;
    std::vector<std::pair<CWString, int>> pages; // each path opened and its tab
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (IsFolder(paths[i])) {
            if (failed) {
                failed->push_back({paths[i], FileFailureReason({FileStatus::IsAFolder, EISDIR})});
            }
            continue;
        }
        // keepLayout 1 adds all heads first; the single SelectPage or RelayoutTabs below lays them
        // out once.
        const int r = OpenPage(paths[i], 1, i == 0 ? 1 : 0);
        pages.emplace_back(paths[i], r);
        if (i == 0) {
            selected = r;
        }
    }
    const bool wasToCaller = m_failuresToCaller;
    // Set only around the selection and then restored, so a nested call keeps the outer caller's
    // value.
    m_failuresToCaller = failed != nullptr;
    if (selected != -1) {
        SelectPage(selected, 1);
    } else {
        RelayoutTabs();
    }
    m_failuresToCaller = wasToCaller;
    // SelectPage pumps messages, so the window may have gone meanwhile; nothing else is touched
    // then.
    if (IsBeingDestroyed()) {
        return 0;
    }
    if (failed) {
        for (const auto& [path, index] : pages) {
            const rg_JiShiBenWenDang* document = DocumentAt(index);
            // A recorded index whose document no longer carries that path is skipped, since it no
            // longer shows that file.
            if (!document || document->Path != path) {
                continue;
            }
            CWString reason = UnreadableReason(*document);
            if (document->State == kDocumentNotLoaded) {
                // Read when its tab is chosen: opened now as that read opens it.
                FileStretches file;
                const FileResult opened = file.Open(path);
                reason = opened.Ok() ? CWString() : FileFailureReason(opened);
            } else if (const auto named = m_named.find(document);
                       reason.IsEmpty() && (named == m_named.end() || !named->second.exists)) {
                // Its open found no file: a new page named after it.
                reason = FileFailureReason({FileStatus::NotFound, ENOENT});
            }
            if (!reason.IsEmpty()) {
                failed->push_back({path, reason});
            }
        }
    }
    // Mode 1 writes, storing the recent files that OpenPage has just added.
    ReadWriteSettings(1);
    return 0;
}

// Returns the index of the page that shows the path. An existing file already open reuses its tab;
// otherwise the current untouched page may be taken over, or a new page is added. A path that is
// not an existing file, or an empty path, always gets a new page with that path or a 新页 title.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OpenPage(const CWString& path, int keepLayout, int firstOfBatch) {
    if (NotepadFileExists(path)) {
        RecentFiles.Append(path);
        for (int i = 0; i < Documents.GetCount(); ++i) {
            rg_JiShiBenWenDang* document = DocumentAt(i);
            if (!document || document->Path != path) {
                continue;
            }
            // A modified copy is either saved first (when that option is checked) or set to be
            // read again, and its head loses the "*".
            if (document->State == kDocumentModified) {
                if (Menus.IsChecked(kCmdSaveWhenOpenedAgain)) {
                    if (SaveDocument(*document, 0, keepLayout, CWString()) != 1) {
                        return i; // not saved: the changes stay, and so does the "*"
                    }
                    document->State = kDocumentUnmodified;
                } else {
                    // Selecting the tab reads the file again.
                    document->State = kDocumentNotLoaded;
                }
                CaptionHead(i, GetFileName(path), keepLayout, 0, 1.0);
                return i;
            }
            // An unmodified copy is also read again when selected, so changes on disk show up.
            document->State = kDocumentNotLoaded;
            return i;
        }
        rg_JiShiBenWenDang* current = CurrentDocument();
        // Only the first path of a batch may replace the current page, and only if that page is
        // unmodified, its path is not an existing file and the keyword check on ":\" finds nothing
        // in it; the page keeps its index and is read when selected.
        if (firstOfBatch && current && current->State == kDocumentUnmodified && !NotepadFileExists(current->Path) &&
            !MatchKeywordList(current->Path, CWString::Const(u":\\"), 0, CWString(), CWString::Const(u"|"))) {
            const int i = CurrentIndex;
            current->State = kDocumentNotLoaded;
            current->Path = path;
            CaptionHead(i, GetFileName(path), keepLayout, TabIcon(path), kHeadIconScale);
            return i;
        }
        auto* document = new rg_JiShiBenWenDang();
        const int i = Documents.Add(document);
        document->Path = path;
        Tabs.AddTab(GetFileName(path), keepLayout, TabIcon(path), kHeadIconScale);
        return i;
    }
    auto* document = new rg_JiShiBenWenDang();
    const int i = Documents.Add(document);
    CWString title = path;
    if (title.IsEmpty()) {
        // Numbered by the count after adding, e.g. with two pages the new one is 新页3.
        title = CWString::Const(u"新页") + Number(Documents.GetCount());
    }
    document->Path = title;
    Tabs.AddTab(title, keepLayout, IconTxt, kHeadIconScale);
    return i;
}

// index -1 reselects the current page. Messages are pumped first, so a pending close can finish
// before anything is touched.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SelectPage(int index, int selectHead) {
    PumpMessages();
    if (IsBeingDestroyed()) {
        return;
    }
    if (index == -1) {
        index = CurrentIndex;
    } else {
        CurrentIndex = index;
    }
    rg_JiShiBenWenDang* document = DocumentAt(index);
    if (index < 0 || !document) {
        rg_ui::ShowMessageBox(nullptr, CWString::Const(u"异常！文档组索引超出范围！索引：") + Number(index),
                              CWString::Const(u"信息:"), MB_ICONINFORMATION);
        return;
    }
    // The chosen editor is placed and shown before the others are hidden.
    PlaceEditor(document->Editor);
    for (int i = 0; i < Documents.GetCount(); ++i) {
        rg_JiShiBenWenDang* other = DocumentAt(i);
        if (other && other != document && other->Editor.HasWindow()) {
            other->Editor.Hide();
        }
    }
    // 0 comes from the strip's own events, where the head already shows the choice.
    if (selectHead) {
        Tabs.CurrentIndex = index;
        RelayoutTabs();
    }
    LoadDocument(*document, CWString(), 0, 0);
}

// Only the current head is recaptioned; e.g. a modified C:\a\b.txt becomes "*b.txt", and any other
// state drops the "*".
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SetTabTitle(const CWString& path, int state) {
    if (CurrentIndex < 0 || CurrentIndex >= Tabs.GetHeadCount()) {
        return;
    }
    CWString caption = state == kDocumentModified ? CWString::Const(u"*") : CWString();
    caption.Append(GetFileName(path));
    CaptionHead(CurrentIndex, caption, 0, 0, 1.0);
}

// Returns -1 when the close was cancelled or the save failed (the page stays), 0 when the user
// chose not to save, and 1 otherwise, including when there is no document at the index.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CloseDocument(int index, int keepSelection, int keepLayout, int cancelAll,
                                                         int relayoutBeforePrompt) {
    if (index == -1) {
        index = CurrentIndex;
    }
    rg_JiShiBenWenDang* document = DocumentAt(index);
    if (!document) {
        return 1;
    }
    int result = 1;
    if (Menus.IsChecked(kCmdAskBeforeClosing) && document->State == kDocumentModified) {
        // The page is shown before the prompt, so the user sees the text being asked about.
        if (index != CurrentIndex) {
            SelectPage(index, 1);
        } else if (relayoutBeforePrompt) {
            RelayoutTabs();
        }
        CWString text = CWString::Const(u"即将关闭的文档【") + ShownName(GetFileName(document->Path)) +
                        CWString::Const(u"】已修改，是否保存？");
        if (cancelAll) {
            text.Append(u"\r\n\r\n单击 [取消] 按钮的话关闭动作全部取消");
        }
        // The notepad asks: owned by the main window, the box would hand the
        // activation to it afterwards and the notepad would look closed.
        const int answer = rg_ui::ShowMessageBox(this, text, CWString::Const(u"关闭文档"),
                                                 (cancelAll ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            return -1;
        }
        if (answer == IDYES) {
            // A page goes only once its text is safe: a failed save (already
            // reported) or a cancelled dialog keeps it open, as Cancel does.
            if (SaveDocument(*document, 0, keepLayout, CWString()) != 1) {
                return -1;
            }
        } else {
            result = 0;
        }
    }
    // Every record of the document goes before the document itself, so no map key or find-panel
    // target refers to it afterwards.
    if (RememberedDocument == document) {
        RememberedDocument = nullptr;
    }
    m_unreadable.erase(document);
    m_readElsewhere.erase(document);
    m_undecoded.erase(document);
    m_named.erase(document);
    ForgetEditorOf(document);
    Documents.RemoveAt(index);
    // The head at the same index is removed with it, which keeps documents and heads aligned.
    if (rg_QiaolunAnNiu1* head = Tabs.GetHead(index)) {
        head->DestroyWnd();
    }
    Tabs.Heads.RemoveAt(index);
    if (!keepLayout) {
        RelayoutTabs();
    }
    if (!keepSelection) {
        // The next page has moved into the freed index; otherwise the previous page is chosen;
        // otherwise a new empty page is made, so one page always remains. Example: closing index 2
        // of three selects index 1.
        if (index < Documents.GetCount()) {
            SelectPage(index, 1);
        } else if (index - 1 >= 0 && index - 1 < Documents.GetCount()) {
            SelectPage(index - 1, 1);
        } else {
            SelectPage(OpenPage(CWString(), 0, 0), 1);
        }
    }
    return result;
}

// Closes from the last page back, so earlier indexes do not shift, with selection and layout held
// until the end. On a cancel with stopOnCancel it returns 1 at once; otherwise it stops closing
// and still reselects the page that was current.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::CloseAllDocuments(int stopOnCancel) {
    RememberCurrent();
    for (int i = Documents.GetCount() - 1; i >= 0; --i) {
        if (CloseDocument(i, 1, 1, 1, 1) == -1) {
            if (stopOnCancel) {
                return 1;
            }
            break;
        }
    }
    if (Documents.GetCount() > 0) {
        ReselectRemembered();
    } else {
        // Every page closed: a fresh empty page takes their place.
        SelectPage(OpenPage(CWString(), 0, 0), 1);
    }
    return 0;
}

rg_JiShiBenWenDang* rg_DuoBiaoQianJiShiBenZhuChuangKouLei::RememberCurrent() {
    RememberedDocument = CurrentDocument();
    return RememberedDocument;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ReselectRemembered() {
    // A remembered page that was closed is no longer found, and only the layout is redone.
    const int i = RememberedDocument ? Documents.Find(RememberedDocument) : -1;
    if (i >= 0) {
        SelectPage(i, 1);
    } else {
        RelayoutTabs();
    }
}

// Returns CloseAllDocuments' result when standalone; embedded, the window is hidden after all
// pages close and 0 is returned, while a cancel still returns 1.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnCloseQuery() {
    // The panel's texts go into the store; the window's own save writes the file.
    FindPanel.ReadWriteSettings(1, 1);
    ReadWriteSettings(1);
    if (!Embedded) {
        return CloseAllDocuments(1);
    }
    if (CloseAllDocuments(1) == 1) {
        return 1;
    }
    Hide();
    return 0;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ForgetEditorOf(const rg_JiShiBenWenDang* document) {
    if (document && FindPanel.TargetEditor.Target == &document->Editor) {
        FindPanel.TargetEditor.Target = nullptr;
    }
}

bool rg_DuoBiaoQianJiShiBenZhuChuangKouLei::EnsureFindPanel() {
    if (FindPanel.HasWindow()) {
        return true;
    }
    if (!HasWindow()) {
        return false;
    }
    // Created at the bottom edge, full width and 108 DPI-scaled pixels tall; LayoutControls then
    // moves it above the status bar.
    if (!FindPanel.Create(this, 0, GetClientHeight(), GetClientWidth(), ScaleByDpi(108), 0xFFFF, 0, WS_EX_STATICEDGE)) {
        return false;
    }
    FindPanel.Show();
    return true;
}

// The first call creates and shows the panel, later calls flip its visibility; the layout then
// resizes the editor to match.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ToggleFindPanel() {
    if (!FindPanel.HasWindow()) {
        EnsureFindPanel();
    } else {
        FindPanel.Show(!FindPanel.IsVisible());
    }
    LayoutControls();
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ShowFindPanel(rg_edit_box& focusBox) {
    if (!EnsureFindPanel()) {
        return;
    }
    // A non-empty selection in the current editor becomes the search text; an empty one leaves the
    // old text.
    if (rg_QiaolunHuoHuaBianJiKuang1* editor = CurrentEditor(); editor && editor->HasWindow()) {
        const CWString selected = editor->GetSelectedText();
        if (!selected.IsEmpty()) {
            FindPanel.FindTextBox.SetText(selected);
        }
    }
    // Shown first: a hidden box cannot take the focus.
    FindPanel.Show();
    LayoutControls();
    focusBox.SetFocus();
    focusBox.SelectAll();
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnTabChanged(int index) {
    SelectPage(index, 0);
}

// -1 (no head under the double click) opens and selects a new page; a double click on any head
// closes the current page, asking without Cancel.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnHeadDoubleClicked(int index) {
    if (index == -1) {
        SelectPage(OpenPage(CWString(), 0, 0), 1);
    } else {
        CloseDocument(-1, 0, 0, 0, 0);
    }
}

// Rows that wrap change the strip's height, so the editor is placed again below it; nothing
// happens before the strip exists.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnHeadHeightChanged() {
    if (GetHeadStripHeight() != 0) {
        if (rg_QiaolunHuoHuaBianJiKuang1* editor = CurrentEditor()) {
            PlaceEditor(*editor);
        }
    }
}

// The embedded window uses a section of its own, so its settings stay apart from the standalone
// window's.
CWString rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SettingsSection() const {
    return CWString::Const(Embedded ? u"主界面_多标签记事本" : u"主界面");
}

// mode 0 reads the store into the menu checks, the window position and the recent files; any other
// mode writes them and saves the store.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ReadWriteSettings(int mode) {
    SettingsStore.BindMode = mode;
    SettingsStore.CurrentSection = SettingsSection();
    SettingsStore.BindMenuCheck(kCmdAlwaysOnTop, CWString(), *this);
    if (mode == 0) {
        SetTopMost(Menus.IsChecked(kCmdAlwaysOnTop));
    }
    for (const int id : {kCmdCalculateOnEnter, kCmdCalculateOnEquals, kCmdNoNewLineAfterCalculation,
                         kCmdNoCalculationOnCtrlEnter, kCmdAskBeforeClosing, kCmdSaveWhenOpenedAgain}) {
        SettingsStore.BindMenuCheck(id, CWString(), *this);
    }
    if (!Embedded) {
        SettingsStore.BindMenuCheck(kCmdDefaultForTxt, CWString(), *this);
    }
    SettingsStore.BindWindowPosition(*this, CWString::Const(u"主窗口"));
    const CWString key = CWString::Const(u"最近打开文件");
    if (mode != 0) {
        // Up to 30 existing recent files are stored in reverse order, joined by "|", e.g. a, b, c
        // stored as "c|b|a".
        const std::vector<CWString> taken = RecentExistingFiles(RecentFiles, kMaxStoredRecentFiles);
        CWString joined;
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            if (!joined.IsEmpty()) {
                joined.Append(u"|");
            }
            joined.Append(*it);
        }
        SettingsStore.SetText(key, joined, false);
        SettingsStore.Save();
        return;
    }
    // Reading replaces the list, appending the stored items in the order they are stored.
    RecentFiles.Clear(0);
    for (const CWString& item : SplitTrimmedItems(SettingsStore.GetText(key, CWString()), u"|")) {
        RecentFiles.Append(item);
    }
}

// Part 6 gets the timings and path, and in front of them, in this order, the calculation note, any
// read failure and any undecoded-byte count; negative times are left out. With timesOnly, only
// part 6 is updated.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::UpdateStatusBar(rg_JiShiBenWenDang& document, int timesOnly) {
    if (!StatusBar.HasWindow() && StatusBar.GetPartCount() == 0) {
        return;
    }
    CWString t;
    if (document.ReadMilliseconds >= 0) {
        t = CWString::Const(u"读入 ") + FormatDuration(static_cast<double>(document.ReadMilliseconds));
        if (document.DisplayMilliseconds >= 0) {
            t.Append(u", 显示 ");
            t.Append(FormatDuration(static_cast<double>(document.DisplayMilliseconds)));
        }
        if (document.SaveMilliseconds >= 0) {
            t.Append(u", 保存耗时 ");
            t.Append(FormatDuration(static_cast<double>(document.SaveMilliseconds)));
        }
    }
    if (!t.IsEmpty()) {
        t.Append(u", ");
    }
    t.Append(ShownName(document.Path));
    if (const auto undecoded = m_undecoded.find(&document); undecoded != m_undecoded.end()) {
        // Said first: the path after it may not fit.
        t = Number(undecoded->second.Count) + CWString::Const(u" 处字节无法按 ") +
            undecoded->second.Encoding + CWString::Const(u" 解读, ") + t;
    }
    if (const auto unreadable = m_unreadable.find(&document); unreadable != m_unreadable.end()) {
        t = CWString::Const(u"读入文件失败（") + unreadable->second + CWString::Const(u"）, ") + t;
    }
    if (!document.CalculationNote.IsEmpty()) {
        t = document.CalculationNote + CWString::Const(u", ") + t;
    }
    StatusBar.SetPartText(6, t);
    StatusBar.SetPartTip(6, t); // whole, where the bar is too narrow for it
    if (timesOnly) {
        return;
    }
    StatusBar.SetPartText(0, CWString::Const(u"位置") + Number(document.CaretPosition) + CWString::Const(u", 列位置") +
                                 Number(document.CaretColumn));
    StatusBar.SetPartText(1, DocumentStateText(document.State));
    StatusBar.SetPartText(2, LineBreakTypeText(document.LineBreak));
    StatusBar.SetPartText(3, FormatLargeCount(document.ByteCount) + CWString::Const(u"字节"));
    StatusBar.SetPartText(4, CWString::Const(u"共") + Number(document.LineCount) + CWString::Const(u"行"));
    CWString encoding = document.Encoding;
    // An empty encoding is shown as the system encoding, which never gets a BOM mark.
    if (encoding.IsEmpty()) {
        encoding = SystemEncodingName();
    } else if (document.HasBom) {
        encoding.Append(u" BOM");
    }
    StatusBar.SetPartText(5, encoding);
}

// Escape only hides a shown find panel, through the same command as the menu, and gives the focus
// back to the editor; any other key runs its command when it has one. Returns 1 when the key is
// taken.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::DispatchHotKey(int key, int modifiers) {
    const NotepadHotKey hotKey = LookUpNotepadHotKey(key, modifiers);
    if (hotKey.Escape) {
        if (IsFindPanelShown()) {
            OnMenuCommand(nullptr, 0, kCmdToggleFindPanel);
            if (rg_QiaolunHuoHuaBianJiKuang1* editor = CurrentEditor(); editor && editor->HasWindow()) {
                editor->SetFocus();
            }
        }
    } else if (hotKey.CommandId != 0) {
        OnMenuCommand(nullptr, 0, hotKey.CommandId);
    }
    return hotKey.Taken ? 1 : 0;
}
