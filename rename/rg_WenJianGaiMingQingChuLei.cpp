/*
 * Panel for rename function 6: one check box per character class, an invert option and a typed
 * code-range field, each bound to the page's live preview. kClassBoxes gives each class box its
 * place, width and range tooltip in CharacterClass order. kSettingsOrder fixes the order in which
 * the boxes' states are read or written. PrepareRule parses the typed range once per run and
 * reports an unusable one. ApplyRule reads the ticks and the invert option again for every row
 * before calling ApplyClearRule.
 */
#include "rename/rg_WenJianGaiMingQingChuLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"
#include "text/NumberTexts.h"

using namespace rename_detail;

namespace {

// Design-time left, top and width of one class box, plus the range text shown as its tooltip.
// CreateControls passes these to CreateChildAtDesign with a fixed height of 26.
struct ClassBoxDesign {
    int Left, Top, Width;
    std::u16string_view Tooltip;
};

// In CharacterClass order (ids 103 to 119); every box is 26 high.
constexpr ClassBoxDesign kClassBoxes[kCharacterClassCount] = {
    {311, 68, 69, u"现代韩文范围：44032 – 55203，包含：가, 각, 간, 갇, ... , 힣（共 11,172 个音节）"},
    {231, 68, 69,
     u"平假名范围：12352 – 12447，包含：あいうえお、がぎぐげご、ゃゅょ、ん 等；片假名范围：12448 – "
     u"12543，包含：アイウエオ、ガギグゲゴ、ャュョ、ン、ー（长音符）等"},
    {123, 68, 101,
     u"范围：12289 – 12351，包含顿号、句号、书名号、引号等特有中文标点, 另外还有 "
     u"65280-65519包含部分中文标点、ASCII字符的全角版本"},
    {662, 36, 69, u"范围：19968-40959，共20991个常用汉字"},
    {545, 36, 107, u"范围：65281 – 65374，如 ＡＢＣ１２３！＠＃（全角）"},
    {422, 36, 117, u"范围：1024 – 1279，а, б, в..."},
    {309, 36, 101, u"范围：880 – 1023，α, β, γ..."},
    {162, 36, 139, u"范围：384 – 591，更多带音标的字母"},
    {11, 36, 139, u"范围：256 – 383，如 ā, č, ō 等"},
    {603, 5, 133,
     u"范围：128 – 255，这部分在不同编码（如 ISO-8859-1、Windows-1252）中有不同含义，不属于标准 "
     u"ASCII。本范围可能是拉丁字母补充，如 é, ñ, ü 等"},
    {123, 5, 64, u"范围：32"},
    {203, 5, 64, u"范围：!\"#$%&'()*+,-./→33–47，:;<=>?@→58–64，[\\]^_`→91–96，{|}~→123–126"},
    {11, 5, 101,
     u"范围：0 – 31 以及 127。这些是不可打印的控制字符，例如换行（\\n = 10）、回车（\\r = 13）、制表符（\\t = "
     u"9）等。127 是 DEL（删除）字符。"},
    {481, 5, 96, u"范围：65 – 90，对应字符：'A' 到 'Z'"},
    {363, 5, 96, u"范围：97 – 122，对应字符：'a' 到 'z'"},
    {283, 5, 64, u"范围：48 – 57，对应字符：'0' 到 '9'"},
    {11, 68, 107, u"范围：12288，U+3000"},
};

// The order in which the check states are stored.
constexpr CharacterClass kSettingsOrder[kCharacterClassCount] = {
    ClassControl,   ClassSpace,          ClassPunctuation,    ClassDigits,           ClassLowerCase,
    ClassUpperCase, ClassExtendedAscii,  ClassLatinExtendedA, ClassLatinExtendedB,   ClassGreek,
    ClassCyrillic,  ClassFullWidthAscii, ClassChinese,        ClassIdeographicSpace, ClassChinesePunctuation,
    ClassJapanese,  ClassKorean,
};

} // namespace

rg_WenJianGaiMingQingChuLei::rg_WenJianGaiMingQingChuLei() {
    Title = CWString(FindRenameRule(RenameClear)->Title);
    SetUpControls();
}

rg_WenJianGaiMingQingChuLei::~rg_WenJianGaiMingQingChuLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingQingChuLei::SetUpControls() {
    SetUpCheckBox(InvertOption, kInvertClearCaption, false,
                  u"不管你选了什么字符范围，一旦选中反向清除，那就是任何不属于这个字符范围的都会删除。");
    InvertOption.NormalTextColour = 0x000080;
    AddOwnControl(InvertOption);
    // Captions come from GetCharacterClass and tooltips from kClassBoxes by the same index i, so
    // both tables must stay in CharacterClass order for a box to show its own range.
    for (std::int32_t i = 0; i < kCharacterClassCount; ++i) {
        SetUpCheckBox(ClassBoxes[i], GetCharacterClass(i).Caption, false, kClassBoxes[i].Tooltip);
        AddOwnControl(ClassBoxes[i]);
    }
    SetUpTextBox(RangeField, u"自定义字码范围");
    RangeField.EditBox.SetCueBanner(CWString(u"最小-最大"));
    RangeField.SetTooltip(CWString(u"指定字符编码的范围：最小整数-最大整数"));
    AddOwnControl(RangeField);
}

void rg_WenJianGaiMingQingChuLei::CopyFrom(const rg_WenJianGaiMingQingChuLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    InvertOption.CopyFrom(other.InvertOption);
    for (std::int32_t i = 0; i < kCharacterClassCount; ++i) {
        ClassBoxes[i].CopyFrom(other.ClassBoxes[i]);
    }
    RangeField.CopyFrom(other.RangeField);
    Working = other.Working;
}

int rg_WenJianGaiMingQingChuLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameClear)->DesignedWidth);
}

int rg_WenJianGaiMingQingChuLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameClear)->DesignedHeight);
}

void rg_WenJianGaiMingQingChuLei::CreateControls() {
    BindEvents();
    // The range field takes id 101 and the invert option 102. Class box i takes 103 + i, so the
    // ids of the boxes follow CharacterClass order.
    CreateChildAtDesign(RangeField, *this, 400, 68, 219, 26, 101);
    CreateChildAtDesign(InvertOption, *this, 635, 68, 101, 26, 102);
    for (std::int32_t i = 0; i < kCharacterClassCount; ++i) {
        const ClassBoxDesign& design = kClassBoxes[i];
        CreateChildAtDesign(ClassBoxes[i], *this, design.Left, design.Top, design.Width, 26, 103 + i);
    }
}

void rg_WenJianGaiMingQingChuLei::BindEvents() {
    BindLivePreview(InvertOption.Clicked);
    for (rg_QiaolunXuanZhongKuang1& box : ClassBoxes) {
        BindLivePreview(box.Clicked);
    }
    BindLivePreview(RangeField.TextChanged);
}

std::int32_t rg_WenJianGaiMingQingChuLei::PrepareRule(std::int32_t) {
    const CWString range = RangeField.GetDisplayedText();
    // ParseNumberRange splits the typed text at "-" into RangeMin and RangeMax, which stay in
    // Working for every row of the run.
    ParseNumberRange(range, Working.RangeMin, Working.RangeMax, CWString(u"-"));
    // A typed range that gives no code of 1 or more would clear nothing.
    CWString typed = range;
    // The trim works on a copy, so the message below quotes the text as typed. A blank field is no
    // problem. Any typed text is a problem unless both bounds read as 1 or more: a minimum read as
    // 0 with a maximum of 5 is flagged.
    const bool unreadable = !typed.Trim().IsEmpty() && (Working.RangeMin < 1 || Working.RangeMax < 1);
    SetSettingsProblem(unreadable ? u"自定义字码范围有误：" + range + u"（应为 最小整数-最大整数）" : CWString());
    return 0;
}

std::int32_t rg_WenJianGaiMingQingChuLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // The mask is rebuilt for each row, so ticks changed after PrepareRule still count. Bit i
    // stands for ClassBoxes[i]: ticking boxes 0 and 3 gives 1 + 8 = 9.
    Working.Classes = 0;
    for (std::int32_t i = 0; i < kCharacterClassCount; ++i) {
        if (IsTicked(ClassBoxes[i])) {
            Working.Classes |= 1u << i;
        }
    }
    // The invert option is also read per row, next to the mask, so ApplyClearRule sees the current
    // state of every box.
    Working.Invert = IsTicked(InvertOption);
    return ApplyClearRule(Working, record);
}

void rg_WenJianGaiMingQingChuLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    SettingsStore.BindComboBox(RangeField, CWString(u"自定义字码范围"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    // The class states are bound in kSettingsOrder rather than box order, each under its class
    // caption as the key. The invert option comes last, under its own caption.
    for (const CharacterClass c : kSettingsOrder) {
        SettingsStore.BindCheckBox(ClassBoxes[c], CWString(GetCharacterClass(c).Caption));
    }
    SettingsStore.BindCheckBox(InvertOption, CWString(kInvertClearCaption));
}
