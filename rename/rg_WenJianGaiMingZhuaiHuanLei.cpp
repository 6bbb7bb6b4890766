/*
 * Drives the conversion rename panel: twelve check boxes, gathered into ConversionGroup in
 * Members() order, pick the conversion, and each conversion's option controls are shown only while
 * its box is ticked. PrepareRule stores the group's checked index in ConversionType once, plus the
 * percent and template for pinyin. ApplyRule then builds ConversionSettings for every record and
 * rewrites its NameStem through ApplyConversion. Clicks, picks and edits refresh the option
 * visibility where needed and ask for a live preview. The group holds pointers to this panel's own
 * boxes, so BuildConversionGroup runs again after CopyFrom and when the container reports this
 * panel created.
 */
#include "rename/rg_WenJianGaiMingZhuaiHuanLei.h"

#include "base/NumberText.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

#include <algorithm>

using namespace rename_detail;

namespace {

constexpr COLORREF kMemberTextColour = 0xC06000;
constexpr COLORREF kLineColour = 0xA0A0A0;
constexpr std::u16string_view kOptionFont = u"微软雅黑, 11, 0, 0, 0, 0, 0";

// Members start unticked and get their own text colour, which sets them apart from the option
// check boxes built with SetUpCheckBox alone.
void SetUpMember(rg_QiaolunXuanZhongKuang1& box, std::u16string_view caption) {
    SetUpCheckBox(box, caption, false);
    box.NormalTextColour = kMemberTextColour;
}

} // namespace

// The title comes from the rule table entry for RenameConversion, the same entry that gives
// DesignedWidth and DesignedHeight.
rg_WenJianGaiMingZhuaiHuanLei::rg_WenJianGaiMingZhuaiHuanLei() {
    Title = CWString(FindRenameRule(RenameConversion)->Title);
    SetUpControls();
}

rg_WenJianGaiMingZhuaiHuanLei::~rg_WenJianGaiMingZhuaiHuanLei() {
    BeginPanelDestruction();
}

// This order is the index order of ConversionGroup, so a box's position here is the ConversionType
// value PrepareRule stores. Reordering it changes what every saved or prepared index means, and
// CopyFrom relies on the same order to pair boxes.
std::array<rg_QiaolunXuanZhongKuang1*, 12> rg_WenJianGaiMingZhuaiHuanLei::Members() {
    return {&ToTraditionalCheck, &ToSimplifiedCheck, &ToUpperCheck, &ToLowerCheck, &ToFullWidthCheck, &ToHalfWidthCheck,
            &ToPinyinCheck,      &UnicodeCheck,      &HtmlCheck,    &UrlCheck,     &UrlUtf8Check,     &NumbersCheck};
}

// These seven controls are the ones ArrangeConversionControls moves into one row; SeparatorLine is
// not among them.
std::array<CWinControl*, 7> rg_WenJianGaiMingZhuaiHuanLei::OptionControls() {
    return {&UpperKindCombo, &PinyinPercentCombo, &PinyinKindCombo,     &TonedCheck,
            &AnnotateCheck,  &TemplateBox,        &NumberDirectionCombo};
}

void rg_WenJianGaiMingZhuaiHuanLei::SetUpControls() {
    SetUpListBox(NumberDirectionCombo, u"数字操作类型", kNumberDirectionItems, NumeralsToDigits);
    SetUpListBox(PinyinKindCombo, u"拼音类型", kPinyinKindItems, PinyinCapitalised);
    TemplateBox.SetFontText(CWString(kOptionFont));
    TemplateBox.SetText(CWString(kDefaultAnnotationTemplate));
    SetUpTextBox(PinyinPercentCombo, u"拼音概率", kPinyinPercentItems, 6);
    SetUpCheckBox(TonedCheck, u"带音调", false);
    TonedCheck.SetFontText(CWString(kOptionFont));
    SetUpCheckBox(AnnotateCheck, u"替换格式", false);
    AnnotateCheck.SetFontText(CWString(kOptionFont));
    SetUpListBox(UpperKindCombo, u"大写类型", kUpperCaseKindItems, UpperAllLetters);
    SeparatorLine.SetBackColour(kLineColour);
    SeparatorLine.ModifyExStyle(0, WS_EX_STATICEDGE);

    SetUpMember(NumbersCheck, u"数字");
    SetUpMember(ToPinyinCheck, u"到拼音");
    SetUpMember(ToHalfWidthCheck, u"到半角");
    SetUpMember(ToFullWidthCheck, u"到全角");
    SetUpMember(ToLowerCheck, u"到小写");
    SetUpMember(ToUpperCheck, u"到大写");
    SetUpMember(ToSimplifiedCheck, u"到简体");
    SetUpMember(ToTraditionalCheck, u"到繁体");
    // The first member is ticked by default, so a fresh panel already has a checked conversion at
    // group index 0.
    ToTraditionalCheck.Checked = 1;
    SetUpMember(HtmlCheck, u"HTML实体解码");
    SetUpMember(UrlCheck, u"URL解码");
    SetUpMember(UrlUtf8Check, u"URL解码UTF8");
    SetUpMember(UnicodeCheck, u"Unicode转义解码");
    UnicodeCheck.SetTooltip(CWString(u"USC2转义"));
    // Built here too, so settings load into the group before the panel has a
    // window (the window's creation builds it again).
    BuildConversionGroup();

    // Only the seven option controls and the twelve members are registered here; SeparatorLine is
    // not added.
    AddOwnControls(NumberDirectionCombo, PinyinKindCombo, TemplateBox, PinyinPercentCombo, TonedCheck, AnnotateCheck,
                   UpperKindCombo);
    for (rg_QiaolunXuanZhongKuang1* member : Members()) {
        AddOwnControl(*member);
    }
}

void rg_WenJianGaiMingZhuaiHuanLei::CopyFrom(const rg_WenJianGaiMingZhuaiHuanLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    NumberDirectionCombo.CopyFrom(other.NumberDirectionCombo);
    PinyinKindCombo.CopyFrom(other.PinyinKindCombo);
    TemplateBox.CopyFrom(other.TemplateBox);
    PinyinPercentCombo.CopyFrom(other.PinyinPercentCombo);
    TonedCheck.CopyFrom(other.TonedCheck);
    AnnotateCheck.CopyFrom(other.AnnotateCheck);
    UpperKindCombo.CopyFrom(other.UpperKindCombo);
    SeparatorLine.CopyFrom(other.SeparatorLine);
    auto mine = Members();
    // Members() is not const, so the source is cast to reach its boxes; they are only read, as
    // sources of CopyFrom.
    auto& source = const_cast<rg_WenJianGaiMingZhuaiHuanLei&>(other);
    auto theirs = source.Members();
    // Boxes are copied pairwise by position, so the i-th box of both panels stands for the same
    // conversion.
    for (std::size_t i = 0; i < mine.size(); ++i) {
        mine[i]->CopyFrom(*theirs[i]);
    }
    ConversionType = other.ConversionType;
    PinyinPercent = other.PinyinPercent;
    AnnotationTemplate = other.AnnotationTemplate;
    // The group's pointers must name this panel's boxes, not the source's.
    BuildConversionGroup();
}

bool rg_WenJianGaiMingZhuaiHuanLei::Equals(const CBaseObject* other) const {
    // Identity only: two panels with identical settings still compare unequal.
    return other == this;
}

int rg_WenJianGaiMingZhuaiHuanLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameConversion)->DesignedWidth);
}

int rg_WenJianGaiMingZhuaiHuanLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameConversion)->DesignedHeight);
}

void rg_WenJianGaiMingZhuaiHuanLei::CreateControls() {
    BindEvents();
    // Option controls start in rows at design tops 107, 144 and 181, and the members in rows at 5
    // and 35; ArrangeConversionControls later moves the option controls into a single row under
    // the separator.
    CreateChildAtDesign(NumberDirectionCombo, *this, 17, 181, 681, 26, 101);
    CreateChildAtDesign(PinyinKindCombo, *this, 159, 144, 171, 26, 102);
    CreateChildAtDesign(TemplateBox, *this, 529, 144, 169, 26, 103);
    CreateChildAtDesign(PinyinPercentCombo, *this, 17, 144, 128, 26, 104);
    CreateChildAtDesign(TonedCheck, *this, 347, 144, 83, 26, 105);
    CreateChildAtDesign(AnnotateCheck, *this, 437, 144, 109, 26, 106);
    CreateChildAtDesign(UpperKindCombo, *this, 17, 107, 681, 26, 107);
    // The separator is one design unit high; BuildConversionGroup sets its height back to 1 once
    // it has a window.
    CreateChildAtDesign(SeparatorLine, *this, 11, 64, 700, 1, 108);
    CreateChildAtDesign(NumbersCheck, *this, 619, 35, 80, 26, 109);
    CreateChildAtDesign(ToPinyinCheck, *this, 619, 5, 80, 26, 110);
    CreateChildAtDesign(ToHalfWidthCheck, *this, 519, 5, 80, 26, 111);
    CreateChildAtDesign(ToFullWidthCheck, *this, 416, 5, 80, 26, 112);
    CreateChildAtDesign(ToLowerCheck, *this, 315, 5, 80, 26, 113);
    CreateChildAtDesign(ToUpperCheck, *this, 215, 5, 80, 26, 114);
    CreateChildAtDesign(ToSimplifiedCheck, *this, 114, 5, 80, 26, 115);
    CreateChildAtDesign(ToTraditionalCheck, *this, 13, 5, 80, 26, 116);
    CreateChildAtDesign(HtmlCheck, *this, 188, 35, 139, 26, 117);
    CreateChildAtDesign(UrlCheck, *this, 348, 35, 95, 26, 118);
    CreateChildAtDesign(UrlUtf8Check, *this, 466, 35, 137, 26, 119);
    CreateChildAtDesign(UnicodeCheck, *this, 13, 35, 157, 26, 120);
}

void rg_WenJianGaiMingZhuaiHuanLei::BindEvents() {
    ContainerCreated.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
            auto* panel = static_cast<rg_WenJianGaiMingZhuaiHuanLei*>(owner);
            // Only this panel's own creation rebuilds the group; creation events from other
            // senders are ignored.
            if (sender == panel) {
                panel->BuildConversionGroup();
            }
            return 0;
        },
        Receiver());
    const auto onPick = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) -> int {
        return static_cast<rg_WenJianGaiMingZhuaiHuanLei*>(owner)->OnPick(sender);
    };
    const auto onEdit = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        return static_cast<rg_WenJianGaiMingZhuaiHuanLei*>(owner)->OnEdit(sender);
    };
    // Selection changes go to OnPick and text changes to OnEdit, and each handler filters by
    // sender. A typed edit in UpperKindCombo, for example, asks for no preview.
    for (rg_QiaolunZuGeKuang1* box : {&UpperKindCombo, &PinyinKindCombo, &NumberDirectionCombo, &PinyinPercentCombo}) {
        box->SelectionChanged.Bind(onPick, Receiver());
        box->TextChanged.Bind(onEdit, Receiver());
    }
    TemplateBox.ContentChanged.Bind(onEdit, Receiver());
    TemplateBox.AttachListener();
    const auto onCheck = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        return static_cast<rg_WenJianGaiMingZhuaiHuanLei*>(owner)->OnCheckClicked(sender);
    };
    TonedCheck.Clicked.Bind(onCheck, Receiver());
    AnnotateCheck.Clicked.Bind(onCheck, Receiver());
    // The members and both option check boxes share one handler, which updates option visibility
    // before asking for a preview.
    for (rg_QiaolunXuanZhongKuang1* member : Members()) {
        member->Clicked.Bind(onCheck, Receiver());
    }
    AttachListener();
}

std::int32_t rg_WenJianGaiMingZhuaiHuanLei::OnPick(const CBaseObject* sender) {
    // PinyinPercentCombo is left out here; its value is read as text, so OnEdit handles it.
    if (sender == &UpperKindCombo || sender == &PinyinKindCombo || sender == &NumberDirectionCombo) {
        return RequestLivePreview(sender);
    }
    return 0;
}

std::int32_t rg_WenJianGaiMingZhuaiHuanLei::OnEdit(const CBaseObject* sender) {
    // Only the two free-text options preview on edits; typing into the three list combos does
    // nothing here.
    if (sender == &PinyinPercentCombo || sender == &TemplateBox) {
        return RequestLivePreview(sender);
    }
    return 0;
}

std::int32_t rg_WenJianGaiMingZhuaiHuanLei::OnCheckClicked(const CBaseObject* sender) {
    // Only Clicked events of check boxes arrive here; TemplateBox is excluded even though it is an
    // own control.
    if (!IsOwnControl(sender) || sender == &TemplateBox) {
        return 0;
    }
    UpdateConversionControls();
    return RequestLivePreview(sender);
}

void rg_WenJianGaiMingZhuaiHuanLei::BuildConversionGroup() {
    // Cleared first so repeated calls (constructor, CopyFrom, container creation) never add the
    // twelve boxes twice.
    ConversionGroup.Members.RemoveAll();
    for (rg_QiaolunXuanZhongKuang1* member : Members()) {
        ConversionGroup.AddMember(*member);
    }
    // Before the separator has a window there is nothing to move, so the height is forced back
    // only afterwards.
    if (SeparatorLine.HasWindow()) {
        SeparatorLine.Move(SeparatorLine.GetLeft(), SeparatorLine.GetTop(), SeparatorLine.GetWidth(), 1);
    }
}

void rg_WenJianGaiMingZhuaiHuanLei::UpdateConversionControls() {
    // Each option set follows its own box. Ticking 到大写, for example, shows UpperKindCombo and the
    // separator and hides the pinyin and number options. The separator shows whenever any of the
    // three is ticked.
    const bool upper = IsTicked(ToUpperCheck);
    const bool pinyin = IsTicked(ToPinyinCheck);
    const bool numbers = IsTicked(NumbersCheck);
    UpperKindCombo.Show(upper);
    for (CWinControl* control : std::initializer_list<CWinControl*>{&PinyinPercentCombo, &PinyinKindCombo, &TonedCheck,
                                                                    &AnnotateCheck, &TemplateBox}) {
        control->Show(pinyin);
    }
    NumberDirectionCombo.Show(numbers);
    SeparatorLine.Show(upper || pinyin || numbers);
    // TemplateBox is enabled only while AnnotateCheck is ticked, and this applies even while it is
    // hidden.
    TemplateBox.Enable(IsTicked(AnnotateCheck));
}

void rg_WenJianGaiMingZhuaiHuanLei::ArrangeConversionControls() {
    if (!SeparatorLine.HasWindow()) {
        return;
    }
    // Row top is the separator top plus 4 pixels times the display scale, with the scale clamped
    // to at least 1. A scale of 1.5 gives +6, and 0.8 gives +4. Left positions are kept, so
    // options of different conversions share the row and visibility decides which appear.
    const int top = SeparatorLine.GetTop() + static_cast<int>(4 * std::max(DisplayScale, 1.0));
    for (CWinControl* control : OptionControls()) {
        control->SetPosition(control->GetLeft(), top);
    }
}

std::int32_t rg_WenJianGaiMingZhuaiHuanLei::PrepareRule(std::int32_t) {
    // The checked index is a position in Members().
    ConversionType = ConversionGroup.GetCheckedIndex();
    if (ConversionType == ConvertToPinyin) {
        // The percent is parsed from the displayed text, typed or picked. For other conversions,
        // PinyinPercent and AnnotationTemplate keep whatever an earlier prepare stored.
        PinyinPercent = TextToInt(PinyinPercentCombo.GetDisplayedText().View());
        AnnotationTemplate = TemplateBox.GetText();
    }
    return 0;
}

std::int32_t rg_WenJianGaiMingZhuaiHuanLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // The options but the percent and the template are read at every row.
    ConversionSettings settings;
    settings.Type = ConversionType;
    settings.UpperKind = SelectedItem(UpperKindCombo);
    settings.Pinyin = SelectedItem(PinyinKindCombo);
    settings.Toned = IsTicked(TonedCheck);
    settings.Annotate = IsTicked(AnnotateCheck);
    settings.PinyinPercent = PinyinPercent;
    settings.AnnotationTemplate = AnnotationTemplate;
    settings.Numbers = SelectedItem(NumberDirectionCombo);
    // Only the stem is rewritten; the rest of the record is left as it is.
    ApplyConversion(settings, record.NameStem);
    return 0;
}

void rg_WenJianGaiMingZhuaiHuanLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // The base part is handled first, then each control is bound to its settings key.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    using Binder = rg_QiaolunMFCZuJianPeiZhiLei;
    SettingsStore.BindComboBox(UpperKindCombo, CWString(u"大写类型"), Binder::ComboSelection);
    // The percent is stored as the combo's text, while the other combos store their selection
    // index.
    SettingsStore.BindComboBox(PinyinPercentCombo, CWString(u"拼音概率"), Binder::ComboText);
    SettingsStore.BindComboBox(PinyinKindCombo, CWString(u"拼音类型"), Binder::ComboSelection);
    SettingsStore.BindCheckBox(TonedCheck, CWString(u"带音调"));
    SettingsStore.BindCheckBox(AnnotateCheck, CWString(u"替换格式"));
    SettingsStore.BindEditBox(TemplateBox, CWString(u"替换格式"));
    SettingsStore.BindComboBox(NumberDirectionCombo, CWString(u"数字操作类型"), Binder::ComboSelection);
    SettingsStore.BindRadioGroup(ConversionGroup, CWString(u"转换类型"));
    // After a load, visibility and the option row follow the loaded choice; arranging does nothing
    // until the separator has a window.
    if (mode == Binder::ModeLoad) {
        UpdateConversionControls();
        ArrangeConversionControls();
    }
}
