// The order in which Tab goes through the main window's controls: the way
// the eye reads the window, column by column. Controls the mode hides, or
// covers (the filter groups under the directory tree, the rule panels under
// the shown one), are passed over by the window layer; a button or check box
// drawn disabled is left out here.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include <initializer_list>

namespace {

using Stops = std::vector<CWinControl*>;

void Add(Stops& stops, std::initializer_list<CWinControl*> controls) {
    stops.insert(stops.end(), controls.begin(), controls.end());
}

// A button drawn disabled cannot be pressed: no stop.
void AddUsable(Stops& stops, std::initializer_list<rg_QiaolunAnNiu1*> buttons) {
    for (rg_QiaolunAnNiu1* button : buttons) {
        if (button->State != rg_QiaolunAnNiu1::StateDisabled) {
            stops.push_back(button);
        }
    }
}

// An editable combo box is typed into: its edit box is its stop.
CWinControl* Typed(rg_QiaolunZuGeKuang1& combo) {
    return &combo.EditBox;
}

} // namespace

bool rg_ZhuChuangKouLei::GetTabOrder(std::vector<CWinControl*>& controls) {
    Stops& s = controls;
    // The banner's buttons, left to right.
    Add(s, {&Banner});

    // Left column, directory mode: the path bar (and its sub-folder list
    // while it is open), then the tree.
    Add(s, {&PathBox, &SubfolderPopup, &PathReadButton, &DirectoryTree});
    // Left column, filter mode: each group's frame (its one stop), its
    // switches from "不" rightwards, then its settings row by row.
    Add(s, {&TextFilterTab.BottomLine});
    AddUsable(s, {&TextOffSwitch, &FileNameSwitch, &TextContentSwitch, &NameAndTextSwitch});
    Add(s, {Typed(KeywordsCombo)});
    AddUsable(s, {&PasteButton});
    Add(s, {&MatchModeCombo});
    Add(s, {&LengthFilterTab.BottomLine});
    AddUsable(s, {&LengthOffSwitch, &FileSizeSwitch, &TextLengthSwitch, &NameLengthSwitch});
    Add(s, {Typed(LengthCombo), &UnitCombo});
    AddUsable(s, {&StripHtmlCheck, &StripBlanksCheck});
    Add(s, {&TimeFilterTab.BottomLine});
    AddUsable(s, {&TimeOffSwitch, &CreatedTimeSwitch, &ModifiedTimeSwitch, &AccessTimeSwitch});
    Add(s, {Typed(StartTimeCombo), Typed(EndTimeCombo), &CompareCombo});
    Add(s, {&DuplicateFilterTab.BottomLine});
    AddUsable(s, {&DuplicateOffSwitch, &DuplicateMd5Switch, &DuplicateSizeSwitch, &DuplicateNameSwitch,
                  &DuplicateTextSwitch});
    Add(s, {&DuplicateListingCombo, &SimilarityCombo, &CacheCombo});
    AddUsable(s, {&SampleDedupCheck, &StartReadButton});
    // The bottom row of both modes.
    Add(s, {&TypeCombo, Typed(PatternCombo), &WalkDepthCombo});

    // Right column: the list buttons left to right ("彻底删除" while it shows
    // under "删除"), the name-conflict prompt while it asks, the list.
    AddUsable(s, {&SelectAllButton, &DeleteButton, &PermanentDeleteButton, &MoveToButton, &CopyToButton, &OpenButton,
                  &LocateButton, &ReadButton, &CopyNamesButton, &CopyPathsButton, &ExportButton});
    AddUsable(s, {&OverwriteButton, &AutoRenameButton, &SkipButton, &DontAskAgainCheck, &ConflictCloseButton});
    Add(s, {&FileList});
    // The rename page below the list: the shown rule panel, then the bar.
    if (rg_WenJianGaiMingJieMianLei* page = RenamePage) {
        Add(s, {&page->GetActivePanel(), &page->FunctionBox});
        AddUsable(s, {&page->PreviewButton, &page->RenameButton, &page->UndoButton, &page->OptionsButton,
                      &page->LivePreviewOption, &page->SelectedOnlyOption});
        Add(s, {Typed(page->ExtensionBox)});
    }
    return true;
}
