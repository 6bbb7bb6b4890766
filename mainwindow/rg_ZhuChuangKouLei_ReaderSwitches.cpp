// The filter switches (which of a filter's controls can be used) and the
// path box's pop-up list of sub-folders with its tooltips.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "controls/SvgIcons.h"
#include "core/FolderListing.h"
#include "text/PathText.h"

namespace {

// Usable maps straight onto the combo's disabled flag, so usable true clears it and false sets it.
void SetUsable(rg_QiaolunZuGeKuang1& combo, bool usable) {
    combo.SetDisabled(!usable);
}

// A check box is switched by its State, and Redraw makes the change show at once. GetTabOrder
// leaves out any check box in StateDisabled, so this also takes it out of the Tab order.
void SetUsable(rg_QiaolunAnNiu1& check, bool usable) {
    check.State = usable ? rg_QiaolunAnNiu1::StateNormal : rg_QiaolunAnNiu1::StateDisabled;
    check.Redraw();
}

} // namespace

// i is the index of the switch chosen in the group, where 0 is the off switch. At 0 the group's
// controls are disabled. For the length group, i=1 makes the length and unit combos usable and
// disables both check boxes. At i=2 the unit combo is disabled and the check boxes become usable.
// A group not listed here changes nothing, and the result is always 0.
int rg_ZhuChuangKouLei::OnFilterSwitchChanged(CBaseObject* group, int i) {
    if (group == &TextSwitchGroup) {
        SetUsable(KeywordsCombo, i >= 1);
        SetUsable(MatchModeCombo, i >= 1);
    } else if (group == &LengthSwitchGroup) {
        LengthCombo.SetLabel(CWString(i < 1 ? u"长度" : i == 1 ? u"大小" : u"字数"));
        SetUsable(LengthCombo, i >= 1);
        SetUsable(UnitCombo, i == 1);
        SetUsable(StripHtmlCheck, i == 2);
        SetUsable(StripBlanksCheck, i == 2);
    } else if (group == &TimeSwitchGroup) {
        SetUsable(StartTimeCombo, i >= 1);
        SetUsable(EndTimeCombo, i >= 1);
    } else if (group == &DuplicateSwitchGroup) {
        // At i=3 the similarity and listing combos are usable, but the cache combo and sample
        // check are not. Only i=4 makes all four usable.
        SetUsable(SimilarityCombo, i >= 3);
        SetUsable(CacheCombo, i == 4);
        SetUsable(SampleDedupCheck, i == 4);
        SetUsable(DuplicateListingCombo, i >= 1);
    }
    return 0;
}

// An arrow of 0 is a click on a path segment, which moves the tree there and reads. Any other
// value opens the list of that path's sub-folders.
int rg_ZhuChuangKouLei::ShowSubfolderList(CBaseObject* sender, const CWString& path, int arrow) {
    if (sender != &PathBox) {
        return 0;
    }
    if (arrow == 0) {
        TreeGoToPathAndRead(path);
        return 0;
    }
    // Kept so OnSubfolderChosen can join the chosen name to this folder.
    SubfolderBase = path;
    rg_QiaolunWenBenShuZuLei names;
    ListFolder(path, CWString(u"*.*"), names, true, false, true);
    // With no sub-folders, a message is shown and nothing is opened. ListOpen stays as it was.
    if (names.GetCount() == 0) {
        rg_ui::ShowMessageBox(nullptr, CWString(u"这个目录下没有子目录！"), CWString(u"信息:"), MB_ICONINFORMATION);
        return 0;
    }
    PathBox.ListOpen = 1;
    // The popup is made once, on first use, and placed over the directory tree's rectangle. Font
    // and icon are set before Create.
    if (!SubfolderPopup.HasWindow()) {
        SubfolderPopup.SetFontFace(CWString(u"微软雅黑"));
        SubfolderPopup.FontSize = 13;
        CMemBlock icon;
        RenderIconResource(icon, ListIconIds[7], 24, 24, 0);
        SubfolderPopup.AddIcon(icon);
        SubfolderPopup.Create(this, DirectoryTree.GetLeft(), DirectoryTree.GetTop(), DirectoryTree.GetWidth(),
                              DirectoryTree.GetHeight(), 65535);
    }
    // While SubfolderFilling is 1, OnSubfolderChosen ignores the events that Clear and InsertNode
    // may raise. Repainting is held off until one PaintNodes call after the fill.
    SubfolderFilling = 1;
    SubfolderPopup.AutoRepaint = 0;
    SubfolderPopup.Clear();
    for (int k = 0; k < names.GetCount(); ++k) {
        // Prefix form: the items are the bare sub-folder names.
        CWString name = names.GetItem(k).Mid(names.Prefix.GetLength());
        SubfolderPopup.InsertNode(-1, name.View(), 0);
    }
    SubfolderPopup.AutoRepaint = 1;
    SubfolderPopup.PaintNodes(-1);
    SubfolderFilling = 0;
    SubfolderPopup.Show();
    SubfolderPopup.BringToTop();
    // Focus goes to the canvas so keys move through the list.
    SubfolderPopup.Canvas.SetFocus();
    return 0;
}

int rg_ZhuChuangKouLei::OnSubfolderChosen(CBaseObject* sender, int node) {
    if (sender != &SubfolderPopup || SubfolderFilling != 0 || !SubfolderPopup.IsVisible()) {
        return 0;
    }
    // Node -1 closes the popup without moving the tree.
    if (node != -1) {
        const CWString path = AddTrailingBackslash(SubfolderBase) + SubfolderPopup.GetNodeText(node);
        TreeGoToPathAndRead(path);
    }
    return CloseSubfolderPopup(&SubfolderPopup);
}

int rg_ZhuChuangKouLei::CloseSubfolderPopup(CBaseObject* sender) {
    if (sender != &SubfolderPopup) {
        return 0;
    }
    SubfolderPopup.Hide();
    // ListOpen is cleared and the segments redrawn, so the path box's arrow no longer shows the
    // list as open.
    PathBox.ListOpen = 0;
    PathBox.DrawSegments();
    return 0;
}

int rg_ZhuChuangKouLei::GetPathBoxTip(CBaseObject* sender, const CWString& path, int arrow) {
    if (sender != &PathBox) {
        return 0;
    }
    CWString tip;
    if (arrow != 0) {
        tip = CWString(u"单击显示子目录列表");
    } else if (path != u"-1") {
        tip = CWString(u"单击跳转到该路径：") + ShownName(path);
    } else {
        tip = CWString(u"单击编辑路径");
    }
    PathBox.ViewPainter.SetTooltip(tip);
    return 0;
}
