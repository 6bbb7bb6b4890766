/*
 * Builds the panel of the insert rule and runs it row by row. The constructor fills and registers
 * the controls, CreateControls places them, and ReadWriteSettings binds them to the settings store
 * under their Chinese labels. A run calls PrepareRule once, which copies the locating target,
 * insert text, side and length limit into Working. ApplyRule then runs for each row: it rereads
 * the direction, locate mode, case, edge and truncation choices and hands Working and the record
 * to ApplyInsertRule. The length field's text decides whether the truncation box is enabled, both
 * when it is edited and after settings are read.
 */
#include "rename/rg_WenJianGaiMingChaRuLei.h"

#include "base/NumberText.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

rg_WenJianGaiMingChaRuLei::rg_WenJianGaiMingChaRuLei() {
    // The title comes from the RenameInsert entry of the rule table, which DesignedWidth and
    // DesignedHeight also read.
    Title = CWString(FindRenameRule(RenameInsert)->Title);
    SetUpControls();
}

rg_WenJianGaiMingChaRuLei::~rg_WenJianGaiMingChaRuLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingChaRuLei::SetUpControls() {
    SetUpListBox(TruncationBox, u"截断", kTruncationItems, TruncateRight);
    TruncationBox.SetTooltip(CWString(u"控制字数时会发生截断，本选项决定截断左边还是右边"));
    SetUpTextBox(LengthField, u"控制文件名字数");
    LengthField.SetTooltip(CWString(u"输入具体字数会截断文件名的左边或右边以符合字数设定"));
    SetUpCheckBox(EdgeOption, u"超出插头尾", true, u"定位目标超出文件名范围时是否继续插入头部或尾部");
    SetUpTextBox(InsertTextField, u"插入的文字");
    SetUpListBox(SideBox, u"插入", kInsertSideItems, InsertLeftOfTarget);
    SetUpLocatingGroup(DirectionBox, LocateModeBox, LocateTextBox, CaseOption);
    AddOwnControls(TruncationBox, LengthField, EdgeOption, InsertTextField, SideBox, LocateModeBox, DirectionBox,
                   CaseOption, LocateTextBox);
    // Runs once at setup so that the truncation box starts enabled or disabled to match the length
    // field's initial text.
    UpdateInsertControls();
}

void rg_WenJianGaiMingChaRuLei::CopyFrom(const rg_WenJianGaiMingChaRuLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    EdgeOption.CopyFrom(other.EdgeOption);
    CaseOption.CopyFrom(other.CaseOption);
    TruncationBox.CopyFrom(other.TruncationBox);
    LengthField.CopyFrom(other.LengthField);
    InsertTextField.CopyFrom(other.InsertTextField);
    SideBox.CopyFrom(other.SideBox);
    LocateModeBox.CopyFrom(other.LocateModeBox);
    DirectionBox.CopyFrom(other.DirectionBox);
    LocateTextBox.CopyFrom(other.LocateTextBox);
    // Working is copied too, so a copy carries the values of the source's last PrepareRule.
    Working = other.Working;
}

int rg_WenJianGaiMingChaRuLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameInsert)->DesignedWidth);
}

int rg_WenJianGaiMingChaRuLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameInsert)->DesignedHeight);
}

void rg_WenJianGaiMingChaRuLei::CreateControls() {
    BindEvents();
    // CreateChildAtDesign takes design-time numbers, and the children get the last argument 101 to
    // 109 in this order.
    CreateChildAtDesign(TruncationBox, *this, 530, 56, 85, 26, 101);
    CreateChildAtDesign(LengthField, *this, 299, 56, 219, 26, 102);
    CreateChildAtDesign(EdgeOption, *this, 627, 16, 112, 26, 103);
    CreateChildAtDesign(InsertTextField, *this, 11, 56, 277, 26, 104);
    CreateChildAtDesign(SideBox, *this, 486, 15, 129, 26, 105);
    CreateChildAtDesign(LocateModeBox, *this, 96, 15, 117, 26, 106);
    CreateChildAtDesign(DirectionBox, *this, 11, 15, 75, 26, 107);
    CreateChildAtDesign(CaseOption, *this, 626, 56, 112, 26, 108);
    CreateChildAtDesign(LocateTextBox, *this, 213, 15, 261, 26, 109);
}

void rg_WenJianGaiMingChaRuLei::BindEvents() {
    BindLivePreview(TruncationBox.SelectionChanged);
    BindLivePreview(SideBox.SelectionChanged);
    BindLivePreview(LocateModeBox.SelectionChanged);
    BindLivePreview(DirectionBox.SelectionChanged);
    BindLivePreview(InsertTextField.TextChanged);
    BindLivePreview(LocateTextBox.ContentChanged);
    LocateTextBox.AttachListener();
    BindLivePreview(EdgeOption.Clicked);
    BindLivePreview(CaseOption.Clicked);
    // The length field has its own handler instead of BindLivePreview, because an edit must first
    // re-evaluate the truncation box and only then ask for the preview.
    LengthField.TextChanged.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) -> int {
            return static_cast<rg_WenJianGaiMingChaRuLei*>(owner)->OnLengthEdited();
        },
        Receiver());
}

std::int32_t rg_WenJianGaiMingChaRuLei::OnLengthEdited() {
    UpdateInsertControls();
    return RequestLivePreview(&LengthField);
}

void rg_WenJianGaiMingChaRuLei::UpdateInsertControls() {
    // For example, "0" or "-3" disables the truncation side and "12" enables it, since only a
    // limit of at least 1 truncates anything.
    TruncationBox.SetDisabled(TextToInt(LengthField.GetDisplayedText().View()) < 1);
}

// Reads the text fields once per run. The argument is ignored and the result is always 0.
std::int32_t rg_WenJianGaiMingChaRuLei::PrepareRule(std::int32_t) {
    PrepareLocatingFrom(Working.Location, LocateModeBox, LocateTextBox);
    Working.InsertText = InsertTextField.GetDisplayedText();
    Working.InsertSide = SelectedItem(SideBox);
    Working.MaxLength = TextToInt(LengthField.GetDisplayedText().View());
    return 0;
}

std::int32_t rg_WenJianGaiMingChaRuLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // These choices are read again for every row, so a change made during a run takes effect from
    // the next row.
    ReadLocatingStates(Working.Location, DirectionBox, LocateModeBox, CaseOption);
    Working.InsertAtEdge = IsTicked(EdgeOption);
    Working.Truncation = SelectedItem(TruncationBox);
    return ApplyInsertRule(Working, record);
}

void rg_WenJianGaiMingChaRuLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // The base settings are handled first, then each control is bound under its own label.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    BindLocatingSettings(DirectionBox, LocateModeBox, LocateTextBox);
    SettingsStore.BindComboBox(SideBox, CWString(u"插入"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindComboBox(InsertTextField, CWString(u"插入的文字"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(LengthField, CWString(u"控制文件名字数"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(TruncationBox, CWString(u"截断"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindCheckBox(CaseOption, CWString(u"忽略大小写"));
    SettingsStore.BindCheckBox(EdgeOption, CWString(u"超出插头尾"));
    // After a load the length field may hold a different value, so the truncation box state is
    // refreshed.
    UpdateInsertControls();
}
