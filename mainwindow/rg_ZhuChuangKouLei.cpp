// The main window object: defaults, the created event, closing, the list
// columns and switch groups, and the services other windows call.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "mainwindow/detail/DuplicateComparison.h"
#include "mainwindow/detail/MainWindowLayout.h"
#include "mainwindow/detail/MainWindowMembers.h"
#include "mainwindow/detail/MainWindowTexts.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include <algorithm>
#include <iterator>

namespace {

using Window = rg_ZhuChuangKouLei;

CWString Text(const char16_t* text) {
    return CWString::Const(text);
}

// Two flags of the path box's sub-folder pop-up; applied from InitDefaults.
void StyleSubfolderPopup(rg_QiaolunShuXingKuang& popup) {
    popup.ClickEmptyDeselects = 1;
    popup.HotUnderline = 1;
}

} // namespace

// Fields get their defaults at construction, before any window exists, so CopyFrom, streams and
// CreateControls all start from the same values.
rg_ZhuChuangKouLei::rg_ZhuChuangKouLei() {
    InitDefaults();
}

// The flags flip before BeginControlDestruction, so walks or waits running in a message pump
// further up the stack see them once control returns there. OnClosing deletes and nulls both
// pointers, so these deletes only matter for a window that never closed; deleting null does
// nothing.
rg_ZhuChuangKouLei::~rg_ZhuChuangKouLei() {
    // Walks and waits still running in a pump further up the stack must end.
    *m_alive = false;
    ReadingWalker.Stopped = 1;
    GatherWalker.Stopped = 1;
    BeginControlDestruction(*this, Receiver);
    // Closing deletes both; a window object that never closed must not leak them.
    delete RenamePage;
    RenamePage = nullptr;
    delete NotepadWindow;
    NotepadWindow = nullptr;
}

// RenamePanelShown and FilterPanelShown are zeroed before the tool slot loop below, so every slot
// caption starts without its tick.
void rg_ZhuChuangKouLei::InitDefaults() {
    RenamePanelShown = 0;
    FilterPanelShown = 0;
    ConflictChoice = -1;
    SampleCacheMode = 1;
    SetCaption(Text(u"巧纶·易名坊 v[版本名称]"));
    // Qt's top-level windows already have a resizable frame with minimise and
    // maximise boxes, and Escape never closes them.
    StyleSubfolderPopup(SubfolderPopup);
    PathReadButton.SetCaption(Text(u"读入"));
    PathReadButton.SetThemeColour(0x008000);
    PathBox.NoAnnotations = 1;
    // Paths on this system are split at "/".
    PathBox.Separator = Text(u"/");
    PathBox.FirstTextColour = 0xC06000;
    PathBox.TextColour = 0xFFFFFF;
    PathBox.HotTextColour = 0xC06000;
    PathBox.PressedTextColour = 0xFFFFFF;
    PathBox.OpenTextColour = 0xFFFFFF;
    PathBox.FirstFillColour = 0xFFC68C;
    PathBox.FillColour = 0x374A37;
    PathBox.HotFillColour = 0x00FFFF;
    PathBox.PressedFillColour = 0x374A37;
    PathBox.OpenFillColour = 0x0000FF;
    PathBox.BlankFillColour = 0xFFFFFF;
    PathBox.BlankHotFillColour = 0xFFFFFF;
    PathBox.BorderColour = 0xC0C0C0;
    PathBox.HotBorderColour = 0xFF8800;
    detail::DuplicateComparison::ConfigurePool(ComparisonPool);
    // One caption per banner tool slot, each with panelShown false, since no panel shows yet.
    for (int slot = 0; slot < static_cast<int>(mainwindow_detail::kToolSlots.size()); ++slot)
        SetToolSlotCaption(slot, false);
    // Check boxes on the nodes; ticking a node moves the others' marks.
    DirectoryTree.TreeBox.CheckBoxes = 1;
    DirectoryTree.TickMode = 2;
}

// The base comes first; RG_MAINWINDOW_MEMBERS expands once per member with the macro of its kind.
// Object members copy through their own CopyFrom, the three value kinds by assignment, skipped
// members stay as they are. ListIconIds is copied after the list, so it is not one of the listed
// members.
void rg_ZhuChuangKouLei::CopyFrom(const rg_ZhuChuangKouLei& other) {
    CWinForm::CopyFrom(other);
#define RG_COPY_OBJECT(name) name.CopyFrom(other.name);
#define RG_COPY_VALUE(name) name = other.name;
#define RG_COPY_SKIP(name)
    RG_MAINWINDOW_MEMBERS(RG_COPY_OBJECT, RG_COPY_VALUE, RG_COPY_VALUE, RG_COPY_VALUE, RG_COPY_SKIP)
#undef RG_COPY_OBJECT
#undef RG_COPY_VALUE
#undef RG_COPY_SKIP
    std::copy(std::begin(other.ListIconIds), std::end(other.ListIconIds), std::begin(ListIconIds));
}

// True for the same object; otherwise the other must be a rg_ZhuChuangKouLei with an equal header
// and flags. Only the fields named here are compared. RenamePage and NotepadWindow compare as
// pointers, so two windows holding different pages are unequal.
bool rg_ZhuChuangKouLei::Equals(const CBaseObject* other) const {
    if (other == this)
        return true;
    const auto* window = dynamic_cast<const rg_ZhuChuangKouLei*>(other);
    if (!window || !HeaderEquals(*other) || GetFlags() != other->GetFlags())
        return false;
    return RenamePanelShown == window->RenamePanelShown && RenamePage == window->RenamePage &&
           NotepadWindow == window->NotepadWindow && TextFilterKind == window->TextFilterKind &&
           LengthFilterKind == window->LengthFilterKind && TimeFilterKind == window->TimeFilterKind &&
           DuplicateKind == window->DuplicateKind && DirectoryTreeDefaultPath == window->DirectoryTreeDefaultPath &&
           FirstColumnWidth == window->FirstColumnWidth &&
           std::equal(std::begin(ListIconIds), std::end(ListIconIds), std::begin(window->ListIconIds)) &&
           ConflictChoice == window->ConflictChoice && KeepConflictChoice == window->KeepConflictChoice &&
           FilterPanelShown == window->FilterPanelShown && ReReadPending == window->ReReadPending &&
           GatherCopies == window->GatherCopies && GatherFolder == window->GatherFolder &&
           GatherState == window->GatherState && GatheredCount == window->GatheredCount &&
           SubfolderBase == window->SubfolderBase;
}

// Writes the base, then the member list in its order, then the eight icon ids. LoadFromStream
// reads with the same list and order, so adding, removing or reordering a member in
// RG_MAINWINDOW_MEMBERS changes the stream layout for both.
void rg_ZhuChuangKouLei::SaveToStream(ObjectStream& stream) const {
    CWinForm::SaveToStream(stream);
#define RG_SAVE_OBJECT(name) name.SaveToStream(stream);
#define RG_SAVE_INT(name) stream.WriteInt32(name);
#define RG_SAVE_REAL(name) stream.WriteReal(name);
#define RG_SAVE_TEXT(name) stream.WriteText(name.View());
#define RG_SAVE_SKIP(name)
    RG_MAINWINDOW_MEMBERS(RG_SAVE_OBJECT, RG_SAVE_INT, RG_SAVE_REAL, RG_SAVE_TEXT, RG_SAVE_SKIP)
#undef RG_SAVE_OBJECT
#undef RG_SAVE_INT
#undef RG_SAVE_REAL
#undef RG_SAVE_TEXT
#undef RG_SAVE_SKIP
    for (std::int32_t id : ListIconIds)
        stream.WriteInt32(id);
}

// Mirrors SaveToStream step for step; any difference in order makes every later value land in the
// wrong field.
void rg_ZhuChuangKouLei::LoadFromStream(ObjectStream& stream) {
    CWinForm::LoadFromStream(stream);
#define RG_LOAD_OBJECT(name) name.LoadFromStream(stream);
#define RG_LOAD_INT(name) stream.ReadInt32(name);
#define RG_LOAD_REAL(name) stream.ReadReal(name);
#define RG_LOAD_TEXT(name) stream.ReadText(name);
#define RG_LOAD_SKIP(name)
    RG_MAINWINDOW_MEMBERS(RG_LOAD_OBJECT, RG_LOAD_INT, RG_LOAD_REAL, RG_LOAD_TEXT, RG_LOAD_SKIP)
#undef RG_LOAD_OBJECT
#undef RG_LOAD_INT
#undef RG_LOAD_REAL
#undef RG_LOAD_TEXT
#undef RG_LOAD_SKIP
    for (std::int32_t& id : ListIconIds)
        stream.ReadInt32(id);
}

int rg_ZhuChuangKouLei::DesignedWidth() const {
    return DesignedPixels(mainwindow_layout::kDesignedClientWidth);
}

int rg_ZhuChuangKouLei::DesignedHeight() const {
    return DesignedPixels(mainwindow_layout::kDesignedClientHeight);
}

int rg_ZhuChuangKouLei::MinimumClientWidth() const {
    return DesignedPixels(mainwindow_layout::kMinimumClientWidth);
}

int rg_ZhuChuangKouLei::MinimumClientHeight() const {
    return DesignedPixels(mainwindow_layout::kMinimumClientHeight);
}

// The groups are filled before the settings are read, because the loop below reads each group's
// checked index and member.
int rg_ZhuChuangKouLei::OnCreated() {
    MainWindowPointer = this;
    SetTitleHint(CWString());
    SetupListColumns(FileList, Text(u"文件名"));
    BuildFilterSwitchGroups();
    ReadWriteSettings(0);
    // Each group's saved switch reaches its filter controls as a click would.
    for (rg_QiaolunXuanZhongKuangChanXuanLei1* group :
         {&TextSwitchGroup, &LengthSwitchGroup, &TimeSwitchGroup, &DuplicateSwitchGroup}) {
        const int index = group->GetCheckedIndex();
        // Firing SelectionChanged runs the same handler a click would, so each group's filter
        // controls match the restored switch.
        group->SelectionChanged.Fire(group, group->GetMember(index), index);
    }
    if (RenamePanelShown)
        LayoutPanels();
    // The strips fill the head of their group, whatever the head's real height.
    const int stripHeight = mainwindow_layout::Scaled(mainwindow_detail::kFilterHeadHeight, DisplayScale) - 1;
    for (NativeLabel* strip : {&TextSwitchStrip, &LengthSwitchStrip, &TimeSwitchStrip, &DuplicateSwitchStrip})
        strip->Move(strip->GetLeft(), 1, strip->GetWidth(), stripHeight);
    return 0;
}

// The notepad is closed first. If CloseAllDocuments(1) returns nonzero, the close is cancelled
// with 1 before any main window setting is written.
int rg_ZhuChuangKouLei::OnClosing() {
    if (NotepadWindow) {
        if (NotepadWindow->HasWindow()) {
            NotepadWindow->FindPanel.ReadWriteSettings(1, 1);
            NotepadWindow->ReadWriteSettings(1);
            if (NotepadWindow->CloseAllDocuments(1) != 0)
                return 1; // cancelled: both windows stay, nothing of ours is saved
            NotepadWindow->DestroyWnd();
        }
        delete NotepadWindow;
        NotepadWindow = nullptr;
    }
    // Each failed save adds its shown file name and a line break, so a single box lists every file
    // that could not be written.
    CWString failed;
    ReadWriteSettings(1);
    // LastSettingsSave holds how the ReadWriteSettings(1) write just above went.
    if (!LastSettingsSave.Ok())
        failed += ShownName(SettingsStore.FilePath) + u"\r\n";
    if (!SaveIconCache())
        failed += ShownName(GetProgramFolder() + u"/" + kIconCacheFileName) + u"\r\n";
    if (!failed.IsEmpty()) {
        // Changes the user made would silently be lost otherwise.
        rg_ui::ShowMessageBox(this, Text(u"以下文件保存失败，本次的设置没有保存下来：\r\n") + failed, Text(u"信息:"),
                              MB_OK | MB_ICONWARNING);
    }
    rg_QiaolunShuRuKuangLei& inputBox = GetProgramInputBox();
    if (inputBox.HasWindow())
        inputBox.DestroyWnd();
    if (RenamePage) {
        if (RenamePage->HasWindow())
            RenamePage->DestroyWnd();
        delete RenamePage;
        RenamePage = nullptr;
    }
    return 0;
}

// AutoRepaint stays off while the icons and columns are added and is turned back on for a single
// header paint. ListIconIds 0 to 5 become the header icons and 6 to 7 the row icons, all at 24
// pixels.
void rg_ZhuChuangKouLei::SetupListColumns(rg_QiaolunChaoLieKuang1& grid, const CWString& firstTitle) {
    grid.AutoRepaint = 0;
    const int size = 24;
    for (int i = 0; i < 6; ++i) {
        CMemBlock icon;
        RenderIconResource(icon, ListIconIds[i], size, size, 0);
        grid.AddHeaderIcon(icon);
    }
    for (int i = 6; i < 8; ++i) {
        CMemBlock icon;
        RenderIconResource(icon, ListIconIds[i], size, size, 0);
        grid.AddRowIcon(icon);
    }
    // Five columns at indexes 0 to 4, so the folder is column 4 here. FolderColumn() gives 5 when
    // a duplicate mode has inserted a column.
    grid.InsertColumn(-1, firstTitle, 500, 0);
    grid.InsertColumn(-1, Text(u"大小"), 70, 1);
    grid.InsertColumn(-1, Text(u"时间"), 160, 2);
    grid.InsertColumn(-1, Text(u"字数"), 70, 3);
    grid.InsertColumn(-1, Text(u"所在文件夹"), 600, 4);
    grid.AutoRepaint = 1;
    grid.PaintHeader(0, 1);
}

// The order of each member list sets its indexes: index 0 is the "不" switch of each group, and the
// duplicate group has five members against four in the others.
void rg_ZhuChuangKouLei::BuildFilterSwitchGroups() {
    struct GroupMembers {
        rg_QiaolunXuanZhongKuangChanXuanLei1* Group;
        std::initializer_list<rg_QiaolunXuanZhongKuang1*> Members;
    };
    const GroupMembers groups[] = {
        {&TextSwitchGroup, {&TextOffSwitch, &FileNameSwitch, &TextContentSwitch, &NameAndTextSwitch}},
        {&LengthSwitchGroup, {&LengthOffSwitch, &FileSizeSwitch, &TextLengthSwitch, &NameLengthSwitch}},
        {&TimeSwitchGroup, {&TimeOffSwitch, &CreatedTimeSwitch, &ModifiedTimeSwitch, &AccessTimeSwitch}},
        {&DuplicateSwitchGroup,
         {&DuplicateOffSwitch, &DuplicateMd5Switch, &DuplicateSizeSwitch, &DuplicateNameSwitch, &DuplicateTextSwitch}},
    };
    for (const GroupMembers& entry : groups) {
        // A group that already has members is skipped, so a second call adds no duplicates.
        if (entry.Group->GetMemberCount() != 0)
            continue; // built once per object
        for (rg_QiaolunXuanZhongKuang1* box : entry.Members)
            entry.Group->AddMember(*box);
    }
}

// Each path is the row's folder cell, "/", then its name cell; folder "/data" and name "x.txt"
// give "/data/x.txt". The folder comes from FolderColumn(), which follows the extra column of a
// duplicate mode.
void rg_ZhuChuangKouLei::GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) {
    const int rows = FileList.GetRowCount();
    paths.Clear(rows);
    const int folderColumn = FolderColumn();
    for (int row = 0; row < rows; ++row) {
        CWString path = FileList.GetCellText(row, folderColumn);
        path += u"/";
        path += FileList.GetCellText(row, 0);
        paths.Append(path);
    }
}

// The object is made on first use, marked Embedded, and from then on owned by the main window.
// OnClosing or the destructor deletes it.
rg_DuoBiaoQianJiShiBenZhuChuangKouLei* rg_ZhuChuangKouLei::GetNotepadWindow() {
    if (!NotepadWindow) {
        NotepadWindow = new rg_DuoBiaoQianJiShiBenZhuChuangKouLei();
        NotepadWindow->Embedded = 1;
    }
    // A missing window is created as a child of the main window, sized 1100 x 650 scaled by
    // DisplayScale. A window that exists but is hidden is only shown again.
    if (!NotepadWindow->HasWindow()) {
        const int width = mainwindow_layout::Scaled(1100, DisplayScale);
        const int height = mainwindow_layout::Scaled(650, DisplayScale);
        CreateParams params;
        params.Parent = this; // owned: goes with the main window
        params.Width = width;
        params.Height = height;
        NotepadWindow->CreateWnd(params);
        PumpMessages();
    } else if (!NotepadWindow->IsVisible()) {
        NotepadWindow->Show();
    }
    return NotepadWindow;
}

// The notepad as a plain form for rg_MainWindowAccess callers; it creates the notepad and its
// window when needed.
CWinForm* rg_ZhuChuangKouLei::GetNotepadForm() {
    return GetNotepadWindow();
}

// Indexes follow the array: 0 is ExportButton and 9 is SelectAllButton. Any index outside 0 to 9
// gives nullptr.
rg_QiaolunAnNiu1* rg_ZhuChuangKouLei::ListButton(int index) {
    rg_QiaolunAnNiu1* const buttons[kListButtonCount] = {
        &ExportButton, &CopyNamesButton, &CopyPathsButton, &ReadButton,   &LocateButton,
        &OpenButton,   &CopyToButton,    &MoveToButton,    &DeleteButton, &SelectAllButton};
    return index >= 0 && index < kListButtonCount ? buttons[index] : nullptr;
}
