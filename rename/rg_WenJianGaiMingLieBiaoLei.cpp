/*
 * Panel for rename function 9: a name template box and a multi-line list of new names, whose text
 * edits ask the page for a live preview. Before a run, PrepareRule turns both texts into the
 * working ListRuleSettings and flags an empty list as a settings problem. ApplyRule then hands
 * each row's record to ApplyListRule. ReadWriteSettings stores the text of both boxes under their
 * captions, after the base panel's part.
 */
#include "rename/rg_WenJianGaiMingLieBiaoLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

constexpr std::u16string_view kTemplateHint =
    u"输入 * 代表列表中的每行文件名，可在 * 左右进行任何文字组合，组合为空则不组合。";
constexpr std::u16string_view kListHint = u"使用新的文件名列表来对应修改到每个文件名";

// Gives a text box its label, then puts the same hint on the box and on its edit part as tooltips,
// and into the edit part as the cue banner shown while it is empty.
void SetUpHintedField(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view hint) {
    SetUpTextBox(box, label);
    const CWString text(hint);
    box.SetTooltip(text);
    box.EditBox.SetTooltip(text);
    box.EditBox.SetCueBanner(text);
}

} // namespace

rg_WenJianGaiMingLieBiaoLei::rg_WenJianGaiMingLieBiaoLei() {
    Title = CWString(FindRenameRule(RenameList)->Title);
    SetUpControls();
}

rg_WenJianGaiMingLieBiaoLei::~rg_WenJianGaiMingLieBiaoLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingLieBiaoLei::SetUpControls() {
    SetUpHintedField(TemplateField, u"文件名组合", kTemplateHint);
    // Multi-line is switched on before the shared setup runs, so the list box takes several names,
    // one per line.
    ListField.EditBox.SetMultiLine(true);
    SetUpHintedField(ListField, u"文件名列表", kListHint);
    AddOwnControls(TemplateField, ListField);
}

void rg_WenJianGaiMingLieBiaoLei::CopyFrom(const rg_WenJianGaiMingLieBiaoLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    TemplateField.CopyFrom(other.TemplateField);
    ListField.CopyFrom(other.ListField);
    Working = other.Working;
}

bool rg_WenJianGaiMingLieBiaoLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingLieBiaoLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameList)->DesignedWidth);
}

int rg_WenJianGaiMingLieBiaoLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameList)->DesignedHeight);
}

void rg_WenJianGaiMingLieBiaoLei::CreateControls() {
    // Handlers are bound before the child windows are made. Id 101 is the template box, placed at
    // top 72 below the list, which has id 102 and spans tops 3 to 68.
    BindEvents();
    CreateChildAtDesign(TemplateField, *this, 11, 72, 714, 23, 101);
    CreateChildAtDesign(ListField, *this, 11, 3, 714, 65, 102);
}

void rg_WenJianGaiMingLieBiaoLei::BindEvents() {
    BindLivePreview(TemplateField.TextChanged);
    BindLivePreview(ListField.TextChanged);
    // A selection move in either box goes to this handler, which does nothing and returns 0, so
    // only text edits start a live preview. The trailing auto pack lets it accept any further
    // event arguments.
    const auto ignore = [](CBaseObject*, CBaseObject*, std::intptr_t, auto...) -> int { return 0; };
    TemplateField.SelectionChanged.Bind(ignore, Receiver());
    ListField.SelectionChanged.Bind(ignore, Receiver());
}

std::int32_t rg_WenJianGaiMingLieBiaoLei::PrepareRule(std::int32_t) {
    PrepareListRule(Working, ListField.GetDisplayedText(), TemplateField.GetDisplayedText());
    // A NameList with no entries sets the problem text. Any non-empty list sets an empty problem
    // text instead.
    SetSettingsProblem(Working.NameList.GetCount() == 0 ? CWString(u"文件名列表为空，请每行填写一个新文件名") : CWString());
    return 0;
}

std::int32_t rg_WenJianGaiMingLieBiaoLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    return ApplyListRule(Working, record);
}

void rg_WenJianGaiMingLieBiaoLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    // The base settings come first, then each box is stored as its text under its caption as the
    // key.
    SettingsStore.BindComboBox(ListField, CWString(u"文件名列表"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText, true);
    SettingsStore.BindComboBox(TemplateField, CWString(u"文件名组合"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
}
