/*
 * A rename panel that matches names with wildcard text and rebuilds them from the matched parts.
 * The constructor sets up four controls with cues and tooltips, and CreateControls binds events
 * before placing them. Every edit, and a click on the case box, asks for a live preview.
 * PrepareRule turns the wildcard, recompose and count texts into the regex settings in Working and
 * reports a settings problem when RegexPatternError finds one. ApplyRule then runs each row
 * through ApplyRegexRule with the shared m_replacer.
 */
#include "rename/rg_WenJianGaiMingTongPeiFuLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

constexpr std::u16string_view kRecomposeCue = u"$1 代表第一个*通配项、使用 $2 代表第二个*通配项、$3、$4...";
constexpr std::u16string_view kRecomposeTooltip =
    u"$1 代表第一个*通配项、使用 $2 代表第二个*通配项、$3、$4...比如通配表达式【* - *】，就能匹配【我是谁 - "
    u"不知道】，重组表达式【$2 - $1】就能变成【不知道 - 我是谁】";
constexpr std::u16string_view kWildcardCue = u"使用通配符 * ? 来简单匹配文件名";
constexpr std::u16string_view kWildcardTooltip =
    u"使用通配符 * ? 来简单匹配文件名。比如通配表达式【* - *】，就能匹配【我是谁 - 不知道】，重组表达式【$2 - "
    u"$1】就能变成【不知道 - 我是谁】";

// Sets the label, cue banner and tooltip in one step; the tooltip goes on both the box and its
// edit.
void SetUpHintedField(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view cue,
                      std::u16string_view tooltip) {
    SetUpTextBox(box, label);
    box.EditBox.SetCueBanner(CWString(cue));
    box.SetTooltip(CWString(tooltip));
    box.EditBox.SetTooltip(CWString(tooltip));
}

} // namespace

rg_WenJianGaiMingTongPeiFuLei::rg_WenJianGaiMingTongPeiFuLei() {
    Title = CWString(FindRenameRule(RenameWildcard)->Title);
    SetUpControls();
}

rg_WenJianGaiMingTongPeiFuLei::~rg_WenJianGaiMingTongPeiFuLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingTongPeiFuLei::SetUpControls() {
    SetUpHintedField(RecomposeField, u"重组表达式", kRecomposeCue, kRecomposeTooltip);
    SetUpHintedField(WildcardField, u"通配表达式", kWildcardCue, kWildcardTooltip);
    // The count list is kRegexCountItems, the same list the regex panel uses.
    SetUpTextBox(CountField, u"次数", kRegexCountItems, 0);
    CountField.SetTooltip(CWString(u"替换次数，填0替换全部"));
    SetUpCheckBox(CaseOption, u"忽略大小写", true);
    AddOwnControls(RecomposeField, WildcardField, CountField, CaseOption);
}

void rg_WenJianGaiMingTongPeiFuLei::CopyFrom(const rg_WenJianGaiMingTongPeiFuLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    RecomposeField.CopyFrom(other.RecomposeField);
    WildcardField.CopyFrom(other.WildcardField);
    CountField.CopyFrom(other.CountField);
    CaseOption.CopyFrom(other.CaseOption);
    // Working is copied, but m_replacer and LastStatus are not.
    Working = other.Working;
}

bool rg_WenJianGaiMingTongPeiFuLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingTongPeiFuLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameWildcard)->DesignedWidth);
}

int rg_WenJianGaiMingTongPeiFuLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameWildcard)->DesignedHeight);
}

void rg_WenJianGaiMingTongPeiFuLei::CreateControls() {
    BindEvents();
    // Ids follow declared order: the recompose field is 101 though it is the lower row at y 56,
    // and the wildcard field is 102 on top at y 15. Count and case share the right column at x
    // 619.
    CreateChildAtDesign(RecomposeField, *this, 11, 56, 597, 26, 101);
    CreateChildAtDesign(WildcardField, *this, 11, 15, 597, 26, 102);
    CreateChildAtDesign(CountField, *this, 619, 15, 107, 26, 103);
    CreateChildAtDesign(CaseOption, *this, 619, 56, 112, 26, 104);
}

void rg_WenJianGaiMingTongPeiFuLei::BindEvents() {
    BindLivePreview(RecomposeField.TextChanged);
    BindLivePreview(WildcardField.TextChanged);
    BindLivePreview(CountField.TextChanged);
    BindLivePreview(CaseOption.Clicked);
}

std::int32_t rg_WenJianGaiMingTongPeiFuLei::PrepareRule(std::int32_t) {
    PrepareWildcardRule(Working, WildcardField.GetDisplayedText(), RecomposeField.GetDisplayedText(),
                        CountField.GetDisplayedText());
    // The check always uses RegexRuleOptionWord(false) whatever CaseOption says, so ticking the
    // box never changes the reported problem.
    const CWString error = RegexPatternError(Working.MatchPattern, RegexRuleOptionWord(false));
    // The message quotes the wildcard text as typed rather than the generated MatchPattern,
    // followed by RegexPatternError's text in full-width brackets.
    SetSettingsProblem(error.IsEmpty() ? CWString()
                                       : u"通配表达式有误：" + WildcardField.GetDisplayedText() + u"（" + error + u"）");
    return 0;
}

std::int32_t rg_WenJianGaiMingTongPeiFuLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // m_replacer is reused for every row. LastStatus keeps only the latest row's outcome, and
    // ApplyRule returns 0 whatever it is.
    LastStatus = ApplyRegexRule(Working, IsTicked(CaseOption), m_replacer, record);
    return 0;
}

void rg_WenJianGaiMingTongPeiFuLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // Base settings come first; the three fields are stored as text and the case option as a tick,
    // each under its label.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    SettingsStore.BindComboBox(WildcardField, CWString(u"通配表达式"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(RecomposeField, CWString(u"重组表达式"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(CountField, CWString(u"次数"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindCheckBox(CaseOption, CWString(u"忽略大小写"));
}
