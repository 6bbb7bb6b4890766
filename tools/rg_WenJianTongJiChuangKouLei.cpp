/*
 * Drives the file-statistics window. The constructor routes the walker's per-folder report to
 * AddFolderRow and sets up the controls. CreateControls places the controls, and the created event
 * adds the columns and loads the saved combo values. A start press reads the folder, filter, depth
 * and thresholds once, clears the list and walks on the GUI thread. Each reported folder may get a
 * row and adds its counts to every listed ancestor found through RowOfPath, which a sort during
 * the count rebuilds. Frames that pump messages keep a copy of m_alive and check it before
 * touching members afterwards.
 */
#include "tools/rg_WenJianTongJiChuangKouLei.h"

#include "base/FileSystem.h"
#include "base/NumberText.h"
#include "base/ObjectStream.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Shell.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "text/PathText.h"

#include <memory>

namespace {

using Window = rg_WenJianTongJiChuangKouLei;

constexpr char16_t kTitle[] = u"文件统计 - 统计指定文件夹下有多少个文件和目录";
constexpr char16_t kSection[] = u"文件统计";
constexpr char16_t kStartCaption[] = u"开始统计";
constexpr char16_t kCountingCaption[] = u"正在统计";
constexpr char16_t kCopiedCaption[] = u"已复制";
constexpr char16_t kFolderColumnTitle[] = u"文件夹 (双击打开)";
// How long a copy button shows "已复制" before CopyRows puts its own caption back; the wait pumps
// messages, so the window stays live.
constexpr int kCopiedMilliseconds = 500;

constexpr char16_t kFolderLimitItems[] = u"不限\r\n10\r\n50\r\n100\r\n500\r\n1000\r\n5000";
constexpr char16_t kFileLimitItems[] = u"不限\r\n100\r\n500\r\n1000\r\n5000\r\n10000\r\n50000";
// Index 0 keeps the walk to the chosen folder; StartCount asks the walker to recurse for any index
// from 1, and takes MaxDepth from TextToInt of the displayed item.
constexpr char16_t kDepthItems[] =
    u"仅该文件夹\r\n所有子文件夹\r\n1层子文件夹\r\n2层子文件夹\r\n3层子文件夹\r\n4层子文件夹\r\n5层子文件夹\r\n"
    u"6层子文件夹\r\n7层子文件夹\r\n8层子文件夹\r\n9层子文件夹\r\n10层子文件夹\r\n50层子文件夹\r\n100层子文件夹";
// The first line makes "|" an ordinary character: "*.htm|*.html" is one item
// whose "|" separates patterns for the walker.
constexpr char16_t kFilterItems[] =
    u"{参数分隔符}其它分隔符\r\n*.*\r\n*.txt\r\n*.htm|*.html\r\n*.htm|*.html|*.txt\r\n*.ini\r\n*.css\r\n*.js\r\n"
    u"*.php\r\n*.jsp\r\n*.do\r\n*.cpp\r\n*.c\r\n*.h\r\n*.py";

// Theme colours for the two copy buttons, the start button and the choose button, as COLORREF
// values.
constexpr COLORREF kCopyColour = 0xB41B3D;
constexpr COLORREF kStartColour = 0x008000;
constexpr COLORREF kChooseColour = 0x004386;

// Every binding in this file passes Receiver, which is built from this, so the owner handed to
// each handler is this window and the cast holds.
Window& Self(CBaseObject* owner) {
    return *static_cast<Window*>(owner);
}

CWString Text(const char16_t* text) {
    return CWString::Const(text);
}

// The folder that holds `path`; "/" for a folder right under the root.
CWString ParentFolder(const CWString& path) {
    CWString parent = GetParentPath(path);
    // A path such as "/data" has no parent by GetParentPath, so "/" is used; the length test keeps
    // "/" itself from naming itself as parent.
    if (parent.IsEmpty() && path.GetLength() > 1 && path.StartsWith(u"/"))
        parent = Text(u"/");
    return parent;
}

// With no items the combo's list and selection stay as they are, which is how FolderCombo is set
// up; a null tooltip sets none.
void ConfigureCombo(rg_QiaolunZuGeKuang1& combo, const char16_t* label, std::int32_t mode, const char16_t* items,
                    int selected, const char16_t* tooltip) {
    combo.SetLabel(Text(label));
    combo.Mode = mode;
    if (items) {
        combo.SetItemsText(Text(items));
        combo.SelectIndex(selected);
    }
    if (tooltip)
        combo.SetTooltip(Text(tooltip));
}

} // namespace

rg_WenJianTongJiChuangKouLei::rg_WenJianTongJiChuangKouLei() {
    // The walker reports each folder through FolderWalked; once the owner is being destroyed the
    // report is dropped and 0 comes back.
    Walker.FolderWalked.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, std::int32_t files, std::int32_t folders,
           const CWString& path) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).AddFolderRow(sender, files, folders, path);
        },
        Receiver);
    // Zero means no threshold, so rows are not filtered until a count reads the two combos.
    FileLimit = 0;
    FolderLimit = 0;
    SetCaption(Text(kTitle));

    CopyFoldersButton.SetCaption(Text(u"复制统计结果文件夹"));
    CopyFoldersButton.SetThemeColour(kCopyColour);
    CopyCountsButton.SetCaption(Text(u"复制统计结果文件夹及数量"));
    CopyCountsButton.SetThemeColour(kCopyColour);
    FolderList.MultiSelect = 1;
    FolderList.ClearOnEmptyClick = 1;
    ConfigureCombo(FolderLimitCombo, u"本层目录数大于", rg_QiaolunZuGeKuang1::ModeEditable, kFolderLimitItems, 0,
                   u"只列出本层目录数大于指定值的文件夹，开始统计前设置");
    ConfigureCombo(FileLimitCombo, u"本层文件数大于", rg_QiaolunZuGeKuang1::ModeEditable, kFileLimitItems, 0,
                   u"只列出本层文件数量大于指定值的文件夹，开始统计前设置");
    StartButton.SetCaption(Text(kStartCaption));
    StartButton.SetThemeColour(kStartColour);
    StartButton.SetFontText(Text(u"微软雅黑, 15, 0, 0, 0, 0, 0"));
    // No item list: the folder combo is filled from the saved settings and from ChooseFolder
    // through SelectByText.
    ConfigureCombo(FolderCombo, u"统计文件夹", rg_QiaolunZuGeKuang1::ModeEditable, nullptr, 0, nullptr);
    FolderCombo.NoArrow = 1;
    ChooseButton.SetCaption(Text(u"选择"));
    ChooseButton.SetThemeColour(kChooseColour);
    ConfigureCombo(FilterCombo, u"过滤器", rg_QiaolunZuGeKuang1::ModeEditable, kFilterItems, 0, nullptr);
    // List-only, so the depth can only be one of the listed items; index 1 walks all sub-folders
    // by default.
    ConfigureCombo(DepthCombo, u"读取", rg_QiaolunZuGeKuang1::ModeListOnly, kDepthItems, 1, nullptr);
}

// The shared flag outlives the object, so StartCount, CopyRows and ChooseFolder, still waiting in
// a pump, see false afterwards and return without touching members.
rg_WenJianTongJiChuangKouLei::~rg_WenJianTongJiChuangKouLei() {
    // A count still running in a pump further up the stack must end there.
    Walker.Stopped = 1;
    *m_alive = false;
    BeginControlDestruction(*this, Receiver);
}

// m_counting, m_alive and Receiver are left alone, so the copy keeps its own lifetime flag and
// bindings.
void rg_WenJianTongJiChuangKouLei::CopyFrom(const rg_WenJianTongJiChuangKouLei& other) {
    CWinForm::CopyFrom(other);
    CopyFoldersButton.CopyFrom(other.CopyFoldersButton);
    CopyCountsButton.CopyFrom(other.CopyCountsButton);
    FolderList.CopyFrom(other.FolderList);
    FolderLimitCombo.CopyFrom(other.FolderLimitCombo);
    FileLimitCombo.CopyFrom(other.FileLimitCombo);
    StartButton.CopyFrom(other.StartButton);
    FolderCombo.CopyFrom(other.FolderCombo);
    ChooseButton.CopyFrom(other.ChooseButton);
    FilterCombo.CopyFrom(other.FilterCombo);
    DepthCombo.CopyFrom(other.DepthCombo);
    Walker.CopyFrom(other.Walker);
    FileLimit = other.FileLimit;
    FolderLimit = other.FolderLimit;
    RowOfPath = other.RowOfPath;
    RootFolder = other.RootFolder;
}

// The write order must match LoadFromStream exactly: base, the ten controls in declaration order,
// the walker, both thresholds, RowOfPath, then RootFolder; a new member goes into both at the same
// place.
void rg_WenJianTongJiChuangKouLei::SaveToStream(ObjectStream& stream) const {
    CWinForm::SaveToStream(stream);
    CopyFoldersButton.SaveToStream(stream);
    CopyCountsButton.SaveToStream(stream);
    FolderList.SaveToStream(stream);
    FolderLimitCombo.SaveToStream(stream);
    FileLimitCombo.SaveToStream(stream);
    StartButton.SaveToStream(stream);
    FolderCombo.SaveToStream(stream);
    ChooseButton.SaveToStream(stream);
    FilterCombo.SaveToStream(stream);
    DepthCombo.SaveToStream(stream);
    Walker.SaveToStream(stream);
    stream.WriteInt32(FileLimit);
    stream.WriteInt32(FolderLimit);
    RowOfPath.SaveToStream(stream);
    stream.WriteText(RootFolder.View());
}

// Reads in the same order SaveToStream wrote; any change there must be made here too.
void rg_WenJianTongJiChuangKouLei::LoadFromStream(ObjectStream& stream) {
    CWinForm::LoadFromStream(stream);
    CopyFoldersButton.LoadFromStream(stream);
    CopyCountsButton.LoadFromStream(stream);
    FolderList.LoadFromStream(stream);
    FolderLimitCombo.LoadFromStream(stream);
    FileLimitCombo.LoadFromStream(stream);
    StartButton.LoadFromStream(stream);
    FolderCombo.LoadFromStream(stream);
    ChooseButton.LoadFromStream(stream);
    FilterCombo.LoadFromStream(stream);
    DepthCombo.LoadFromStream(stream);
    Walker.LoadFromStream(stream);
    stream.ReadInt32(FileLimit);
    stream.ReadInt32(FolderLimit);
    RowOfPath.LoadFromStream(stream);
    stream.ReadText(RootFolder);
}

int rg_WenJianTongJiChuangKouLei::DesignedWidth() const {
    // The same designed units as CreateControls' rectangles: the widest, the list and the start
    // button, end at 9 + 922 = 931, and the bottom row at 561 + 27 = 588, inside 945 by 599.
    return DesignedPixels(945);
}

int rg_WenJianTongJiChuangKouLei::DesignedHeight() const {
    return DesignedPixels(599);
}

void rg_WenJianTongJiChuangKouLei::BindEvents() {
    // The created event fires for each native window, while the object survives a close;
    // SetupColumns therefore guards against adding the columns twice.
    BindToMember<&Window::SetupColumns>(ContainerCreated, Receiver);
    BindToMember<&Window::OnWindowDestroyed>(Destroyed, Receiver);
    AttachListener();
    // All four buttons share one handler, and OnButton picks the action by the sender's address.
    for (rg_QiaolunAnNiu1* button : {&CopyFoldersButton, &CopyCountsButton, &StartButton, &ChooseButton}) {
        button->BindClickEvent(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                return owner->IsBeingDestroyed() ? 0 : Self(owner).OnButton(sender);
            },
            Receiver);
    }
    FolderList.BindHeaderClickEvent(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int column) {
            // The sender test keeps a header click from any other list out of the sort.
            if (owner->IsBeingDestroyed() || sender != &Self(owner).FolderList)
                return 0;
            return Self(owner).OnHeaderClicked(column);
        },
        Receiver);
    FolderList.BindDoubleClickEvent(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int row, int column) {
            if (owner->IsBeingDestroyed() || sender != &Self(owner).FolderList)
                return 0;
            return Self(owner).OnRowDoubleClicked(row, column);
        },
        Receiver);
}

void rg_WenJianTongJiChuangKouLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first
    // Each child gets a designed rectangle and an id from 101 to 110 in member order; the folder
    // bar sits at top 13, the start button at 55, the list at 120 and the threshold and copy
    // controls at 561.
    CreateChildAtDesign(CopyFoldersButton, *this, 558, 561, 157, 27, 101);
    CreateChildAtDesign(CopyCountsButton, *this, 713, 561, 219, 27, 102);
    CreateChildAtDesign(FolderList, *this, 9, 120, 922, 431, 103);
    CreateChildAtDesign(FolderLimitCombo, *this, 233, 561, 213, 27, 104);
    CreateChildAtDesign(FileLimitCombo, *this, 9, 561, 213, 27, 105);
    CreateChildAtDesign(StartButton, *this, 9, 55, 922, 53, 106);
    CreateChildAtDesign(FolderCombo, *this, 9, 13, 483, 27, 107);
    CreateChildAtDesign(ChooseButton, *this, 491, 13, 48, 27, 108);
    CreateChildAtDesign(FilterCombo, *this, 717, 13, 215, 27, 109);
    CreateChildAtDesign(DepthCombo, *this, 549, 13, 159, 27, 110);
}

void rg_WenJianTongJiChuangKouLei::SetupColumns() {
    // Columns survive a closed window, so only the first creation adds them: 500 for the path plus
    // four of 100 gives 900 within the list's 922.
    if (FolderList.GetColumnCount() == 0) {
        FolderList.InsertColumn(-1, Text(kFolderColumnTitle), 500);
        for (const char16_t* title : {u"本层文件数", u"本层目录数", u"子层文件数", u"子层目录数"})
            FolderList.InsertColumn(-1, Text(title), 100);
    }
    // Mode 0 loads the saved combo values after the controls exist.
    ReadWriteSettings(0);
}

void rg_WenJianTongJiChuangKouLei::ReadWriteSettings(int mode) {
    // The same bind calls serve loading and saving; BindMode picks the direction and only mode 1
    // writes the store out.
    SettingsStore.BindMode = mode;
    SettingsStore.CurrentSection = Text(kSection);
    // The depth combo is list-only, so it is kept by selection index; the four editable combos are
    // kept by their text.
    SettingsStore.BindComboBox(DepthCombo, CWString(), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    for (rg_QiaolunZuGeKuang1* combo : {&FilterCombo, &FolderCombo, &FileLimitCombo, &FolderLimitCombo})
        SettingsStore.BindComboBox(*combo, CWString(), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    if (mode == 1)
        SettingsStore.Save();
}

int rg_WenJianTongJiChuangKouLei::OnButton(CBaseObject* sender) {
    // Each button is told apart by address; an unknown sender does nothing.
    if (sender == &StartButton)
        StartCount();
    else if (sender == &CopyFoldersButton)
        CopyRows(CopyFoldersButton, false);
    else if (sender == &CopyCountsButton)
        CopyRows(CopyCountsButton, true);
    else if (sender == &ChooseButton)
        ChooseFolder();
    return 0;
}

void rg_WenJianTongJiChuangKouLei::StartCount() {
    // The caption doubles as the state: anything but "开始统计" means a count is running, so a press
    // only sets Stopped and the running StartCount further up the stack finishes the job.
    if (StartButton.GetCaption().View() != kStartCaption) {
        Walker.Stopped = 1; // the walk ends when it enters its next folder
        return;
    }
    const CWString folderText = FolderCombo.GetDisplayedText();
    // "/" stays itself: taking its separator away would name nothing.
    RootFolder = folderText.View() == u"/" ? folderText : RemoveTrailingBackslash(folderText);
    // An empty or missing folder shows a message and leaves the list and the previous results as
    // they were.
    if (RootFolder.IsEmpty() || !PathExists(RootFolder)) {
        rg_ui::ShowMessageBox(nullptr, Text(u"先选择一个要统计的文件夹"), Text(u"信息:"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Cleared because a previous stop press or a window destruction left it set.
    Walker.Stopped = 0;
    FileLimit = TextToInt(FileLimitCombo.GetDisplayedText().View());
    FolderLimit = TextToInt(FolderLimitCombo.GetDisplayedText().View());
    Walker.MaxDepth = TextToInt(DepthCombo.GetDisplayedText().View());
    // From here the start button acts as the stop button until the walk returns.
    StartButton.SetCaption(Text(kCountingCaption));
    FolderList.ClearRows();
    RowOfPath.Clear();

    // Reset so the title afterwards counts only the folders skipped in this run.
    Walker.FoldersNotEntered = 0;
    // WalkFolder pumps messages once per folder, so the window can be destroyed inside it; this
    // copy keeps the flag readable after that.
    const std::shared_ptr<bool> alive = m_alive;
    m_counting = true;
    Walker.WalkFolder(RootFolder, FilterCombo.GetDisplayedText(), DepthCombo.GetSelectedIndex() >= 1, CWString(), 0,
                      true);
    if (!*alive)
        return; // the window object went while the walk pumped messages
    // RowOfPath is needed only while rows arrive; clearing it also means later header sorts skip
    // the reindexing.
    m_counting = false;
    RowOfPath.Clear();
    StartButton.SetCaption(Text(kStartCaption));
    // With 12 rows and 3 folders not entered the title becomes "文件夹 (双击打开) 12 个文件夹（3
    // 个文件夹无法进入，未统计）".
    CWString title = Text(kFolderColumnTitle);
    title += u" ";
    title += IntToText(FolderList.GetRowCount());
    title += u" 个文件夹";
    if (Walker.FoldersNotEntered > 0) {
        // No permission, or no longer the folder listed: the counts leave it out.
        title += u"（";
        title += IntToText(Walker.FoldersNotEntered);
        title += u" 个文件夹无法进入，未统计）";
    }
    SetFolderColumnTitle(title);
}

void rg_WenJianTongJiChuangKouLei::SetFolderColumnTitle(const CWString& title) {
    FolderList.SetColumnTitle(0, title);
}

int rg_WenJianTongJiChuangKouLei::AddFolderRow(CBaseObject* sender, std::int32_t files, std::int32_t folders,
                                               const CWString& path) {
    // Only reports from this window's own walker are taken.
    if (sender != &Walker)
        return 0;
    // Both thresholds are "at least", although the captions read "大于".
    if ((FileLimit == 0 || files >= FileLimit) && (FolderLimit == 0 || folders >= FolderLimit)) {
        // The new row shows the folder's own file and folder counts in columns 1 and 2; the
        // sub-level sums in columns 3 and 4 grow as deeper folders are reported.
        const int row = FolderList.AddRow(path, -1, 0, IntToText(files).View(), IntToText(folders).View());
        // Adding paints and pumps messages: a sort clicked meanwhile has
        // indexed the new row where it went.
        std::int32_t indexed = -1;
        // A path already indexed keeps the row the sort gave it; the index from AddRow is stored
        // only when none exists.
        if (!RowOfPath.TryGet(path, indexed))
            RowOfPath.Set(path, row);
    }
    // Every reported folder adds its counts to each listed ancestor up to the
    // chosen folder, whether or not it got a row itself. The row is looked up
    // for each cell, as a sort may move it while a cell is painted.
    CWString ancestor = path;
    // With root "/data" and path "/data/a/b" the loop visits "/data/a" and then "/data" and stops
    // at the root's length; with root "/" the path "/x" climbs once to "/".
    while (ancestor.GetLength() > RootFolder.GetLength()) {
        ancestor = ParentFolder(ancestor);
        for (const int column : {3, 4}) {
            std::int32_t row = -1;
            // The break leaves only this ancestor's two columns; the climb goes on, so an unlisted
            // folder still passes its counts up to listed folders above it.
            if (!RowOfPath.TryGet(ancestor, row))
                break;
            const std::int32_t added = column == 3 ? files : folders;
            // The list cell holds the running sum: it is read back as a number, the report's count
            // added and the text written again.
            FolderList.SetCellText(row, column,
                                   IntToText(TextToInt(FolderList.GetCellText(row, column).View()) + added));
        }
    }
    return 0;
}

CWString rg_WenJianTongJiChuangKouLei::BuildCopyText(bool withCounts) const {
    const int rows = FolderList.GetRowCount();
    CWString text;
    // The rows are joined by CRLF with the separator placed before every row but the first, so the
    // text has no trailing line break.
    text.Reserve(rows * 20); // about 40 bytes a row
    for (int row = 0; row < rows; ++row) {
        if (!text.IsEmpty())
            text += u"\r\n";
        text += FolderList.GetCellText(row, 0);
        // With counts a row reads like "/data/a,3,2,10,4": the path, then columns 1 to 4 separated
        // by commas.
        if (withCounts) {
            for (int column = 1; column <= 4; ++column) {
                text += u',';
                text += FolderList.GetCellText(row, column);
            }
        }
    }
    return text;
}

void rg_WenJianTongJiChuangKouLei::CopyRows(rg_QiaolunAnNiu1& button, bool withCounts) {
    // The clipboard is filled on every press, including one made while "已复制" is showing.
    rg_ui::SetClipboardText(BuildCopyText(withCounts));
    // A press during the pause copies again; the first press puts the caption back.
    if (button.GetCaption().View() == kCopiedCaption)
        return;
    const CWString kept = button.GetCaption();
    button.SetCaption(Text(kCopiedCaption));
    const std::shared_ptr<bool> alive = m_alive;
    // The wait pumps messages, so the window can be destroyed meanwhile; the caption is restored
    // only while the flag is still true.
    WaitWithMessages(kCopiedMilliseconds);
    if (*alive)
        button.SetCaption(kept);
}

void rg_WenJianTongJiChuangKouLei::ChooseFolder() {
    const CWString initial = FolderCombo.GetDisplayedText();
    const std::shared_ptr<bool> alive = m_alive;
    // The dialog gets this window as parent only when a native window exists; the held flag is
    // checked because the modal dialog pumps messages.
    CWString chosen = rg_ui::ShowFolderDialog(HasWindow() ? this : nullptr, Text(u"选择要统计的文件夹："), initial);
    if (!*alive)
        return;
    // A cancelled dialog returns empty, and the previous text is selected again.
    if (chosen.IsEmpty())
        chosen = initial;
    FolderCombo.SelectByText(chosen);
}

int rg_WenJianTongJiChuangKouLei::OnHeaderClicked(int column) {
    // The path column is sorted with a first argument of 0 and the four count columns with 1.
    FolderList.SortByColumn(column == 0 ? 0 : 1, column);
    // Sorting moves rows, so during a count RowOfPath is rebuilt or ancestor sums would land in
    // the wrong rows.
    if (m_counting)
        IndexRowsAgain();
    return 0;
}

void rg_WenJianTongJiChuangKouLei::IndexRowsAgain() {
    RowOfPath.Clear();
    const int rows = FolderList.GetRowCount();
    // Paths are unique per walk; had a path appeared twice, its last row would win.
    for (int row = 0; row < rows; ++row)
        RowOfPath.Set(FolderList.GetCellText(row, 0), row);
}

int rg_WenJianTongJiChuangKouLei::OnRowDoubleClicked(int row, int) {
    // The clicked column is ignored; the path in column 0 of that row is opened.
    OpenAddress(FolderList.GetCellText(row, 0));
    return 0;
}

int rg_WenJianTongJiChuangKouLei::OnWindowDestroyed() {
    // The walk is stopped, and the combo values are saved while the controls still hold them.
    Walker.Stopped = 1;
    ReadWriteSettings(1);
    return 0;
}
