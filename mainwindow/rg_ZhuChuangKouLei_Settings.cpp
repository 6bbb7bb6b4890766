// The section "主界面": the filter controls, the bottom row, the last folders
// of three buttons, the first column's width, the directory tree's folder and
// the two panel switches.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/KnownFolders.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"
#include "mainwindow/detail/BannerHooks.h"
#include "mainwindow/detail/MainWindowTexts.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

namespace {

// Wraps a text view in a CWString for the store's keys and section.
CWString Text(std::u16string_view text) {
    return CWString(text);
}

// Keys for values set directly through SetInt, SetText and SetBool rather than bound to a control.
constexpr char16_t kFirstColumnWidthKey[] = u"首列宽度";
constexpr char16_t kTreePathKey[] = u"目录树默认路径";
constexpr char16_t kGatherFolderKey[] = u"移到父目录路径";
constexpr char16_t kRenamePanelKey[] = u"已显示改名面板";
constexpr char16_t kFilterPanelKey[] = u"筛选面板";
// Narrower saved widths are not restored: a column that thin hides the names.
constexpr int kMinimumRestoredWidth = 50;

} // namespace

// Mode 1 writes, and any other mode reads. BindMode and CurrentSection are set before the binds,
// so each Bind call saves or loads in that direction under the main section. Because the binds run
// in both modes, a control bound here is both saved and restored.
void rg_ZhuChuangKouLei::ReadWriteSettings(int mode) {
    using Store = rg_QiaolunMFCZuJianPeiZhiLei;
    SettingsStore.BindMode = mode;
    SettingsStore.CurrentSection = Text(mainwindow_detail::kMainSection);

    SettingsStore.BindRadioGroup(TextSwitchGroup, Text(u"文字筛选"));
    SettingsStore.BindRadioGroup(LengthSwitchGroup, Text(u"长度筛选"));
    SettingsStore.BindRadioGroup(TimeSwitchGroup, Text(u"时间筛选"));
    SettingsStore.BindRadioGroup(DuplicateSwitchGroup, Text(u"重复筛选"));
    // Typed words are kept as text, while the match mode is kept as the chosen entry.
    SettingsStore.BindComboBox(KeywordsCombo, CWString(), Store::ComboText);
    SettingsStore.BindComboBox(MatchModeCombo, CWString(), Store::ComboSelection);
    // Its label changes with the length switch: the key is given.
    SettingsStore.BindComboBox(LengthCombo, Text(u"长度"), Store::ComboText);
    SettingsStore.BindComboBox(UnitCombo, CWString(), Store::ComboSelection);
    SettingsStore.BindCheckBox(StripHtmlCheck, CWString());
    SettingsStore.BindCheckBox(StripBlanksCheck, CWString());
    SettingsStore.BindComboBox(StartTimeCombo, CWString(), Store::ComboText);
    SettingsStore.BindComboBox(EndTimeCombo, CWString(), Store::ComboText);
    // These three combos are kept by selection, not by text.
    for (rg_QiaolunZuGeKuang1* combo : {&SimilarityCombo, &DuplicateListingCombo, &CacheCombo})
        SettingsStore.BindComboBox(*combo, CWString(), Store::ComboSelection);
    SettingsStore.BindCheckBox(SampleDedupCheck, CWString());
    SettingsStore.BindComboBox(WalkDepthCombo, CWString(), Store::ComboSelection);
    SettingsStore.BindComboBox(TypeCombo, CWString(), Store::ComboSelection);
    SettingsStore.BindComboBox(PatternCombo, CWString(), Store::ComboText);
    for (rg_QiaolunAnNiu1* button : {&StartReadButton, &MoveToButton, &CopyToButton})
        SettingsStore.BindButtonText(*button, CWString());

    // GetColumn may give null. In that case 0 is written, and on reading no width is applied.
    rg_QiaolunChaoLieKuangBiaoTouLie* firstColumn = FileList.GetColumn(0);
    if (mode == 1) {
        SettingsStore.SetInt(Text(kFirstColumnWidthKey), firstColumn ? firstColumn->Width : 0);
        // A tree never shown has no current folder: the loaded one stays.
        if (DirectoryTree.HasWindow())
            SettingsStore.SetText(Text(kTreePathKey), DirectoryTreeSelectedPath(), false);
        SettingsStore.SetText(Text(kGatherFolderKey), GatherFolder, false);
        SettingsStore.SetBool(Text(kRenamePanelKey), RenamePanelShown != 0);
        SettingsStore.SetBool(Text(kFilterPanelKey), FilterPanelShown != 0);
        // The rename page writes its settings before SaveWithResult, so they are part of the same
        // save. LastSettingsSave keeps that save's result.
        if (RenamePage)
            RenamePage->ReadWritePageSettings(1);
        LastSettingsSave = SettingsStore.SaveWithResult();
        return;
    }

    // The current FirstColumnWidth is the default when the key is missing. A saved 40 is still
    // held in FirstColumnWidth but is not applied, since only widths above 50 that differ from the
    // column's own are set.
    FirstColumnWidth = SettingsStore.GetInt(Text(kFirstColumnWidthKey), FirstColumnWidth);
    if (firstColumn && FirstColumnWidth > kMinimumRestoredWidth && FirstColumnWidth != firstColumn->Width)
        FileList.SetColumnWidth(0, FirstColumnWidth, 0);
    DirectoryTreeDefaultPath = SettingsStore.GetText(Text(kTreePathKey));
    // An empty or missing tree folder falls back to the desktop, so the tree always opens
    // somewhere when first shown.
    if (DirectoryTreeDefaultPath.IsEmpty())
        DirectoryTreeDefaultPath = GetDesktopFolder();
    GatherFolder = SettingsStore.GetText(Text(kGatherFolderKey), GatherFolder);
    // Each flag defaults to its current value and is normalised to 0 or 1. Only a shown panel
    // changes its caption, so a false flag leaves the caption as it was.
    RenamePanelShown = SettingsStore.GetBool(Text(kRenamePanelKey), RenamePanelShown != 0) ? 1 : 0;
    FilterPanelShown = SettingsStore.GetBool(Text(kFilterPanelKey), FilterPanelShown != 0) ? 1 : 0;
    if (RenamePanelShown)
        SetToolSlotCaption(mainwindow_detail::kRenamePanelSlot, true);
    if (FilterPanelShown)
        SetToolSlotCaption(mainwindow_detail::kFilterPanelSlot, true);
}

CWString rg_ZhuChuangKouLei::DirectoryTreeSelectedPath() {
    // No current node: the saved folder no longer exists; it is kept.
    const CWString path = TreeSelectedPath();
    // TreeSelectedPath also gives empty when the selected node's folder has changed, so the loaded
    // folder is written back instead.
    return path.IsEmpty() ? DirectoryTreeDefaultPath : path;
}

// An out-of-range slot is ignored. A shown panel gets kShownMark in front of the slot's fixed
// caption.
void rg_ZhuChuangKouLei::SetToolSlotCaption(int slot, bool panelShown) {
    if (slot < 0 || slot >= static_cast<int>(mainwindow_detail::kToolSlots.size()))
        return;
    CWString caption;
    if (panelShown)
        caption += mainwindow_detail::kShownMark;
    caption += mainwindow_detail::kToolSlots[slot].Caption;
    SetToolSlotText(slot, caption);
}

void rg_ZhuChuangKouLei::SetToolSlotText(int slot, const CWString& caption) {
    if (slot < 0 || slot >= static_cast<int>(mainwindow_detail::kToolSlots.size()))
        return;
    // The caption is stored in ToolSlotCaptions and then drawn on the banner, so the two stay in
    // step.
    ToolSlotCaptions[slot] = caption;
    mainwindow_detail::CaptionToolSlot(Banner, slot, caption);
}
