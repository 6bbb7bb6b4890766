#pragma once
// Rename function 11, "转换": rewrites every name stem by one of twelve
// conversions chosen in a group of check boxes that act as radio buttons;
// pinyin, upper case and numbers show their options only while chosen. The
// computation is ApplyConversion (RuleLogic_Conversion.h).

#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Conversion.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include <array>

class rg_WenJianGaiMingZhuaiHuanLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingZhuaiHuanLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingZhuaiHuanLei")

public:
    rg_WenJianGaiMingZhuaiHuanLei();
    ~rg_WenJianGaiMingZhuaiHuanLei() override;

    // The base part, the controls' settings, the working fields; the group
    // is built again over this panel's own check boxes.
    void CopyFrom(const rg_WenJianGaiMingZhuaiHuanLei& other);
    // A panel equals only itself.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    // ConversionType; for pinyin also PinyinPercent and AnnotationTemplate.
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Fills the radio group in ConversionType order.
    void BuildConversionGroup();
    // Shows the options of the checked conversion.
    void UpdateConversionControls();
    // Moves every option control into the row under the separator line.
    void ArrangeConversionControls();

    // Controls, in declared order.
    rg_QiaolunZuGeKuang1 NumberDirectionCombo; // "数字操作类型"
    rg_QiaolunZuGeKuang1 PinyinKindCombo;      // "拼音类型"
    rg_edit_box TemplateBox;                   // the annotation template
    rg_QiaolunZuGeKuang1 PinyinPercentCombo;   // "拼音概率"
    rg_QiaolunXuanZhongKuang1 TonedCheck;      // "带音调"
    rg_QiaolunXuanZhongKuang1 AnnotateCheck;   // "替换格式"
    rg_QiaolunZuGeKuang1 UpperKindCombo;       // "大写类型"
    rg_label7 SeparatorLine;
    rg_QiaolunXuanZhongKuang1 NumbersCheck;       // "数字"
    rg_QiaolunXuanZhongKuang1 ToPinyinCheck;      // "到拼音"
    rg_QiaolunXuanZhongKuang1 ToHalfWidthCheck;   // "到半角"
    rg_QiaolunXuanZhongKuang1 ToFullWidthCheck;   // "到全角"
    rg_QiaolunXuanZhongKuang1 ToLowerCheck;       // "到小写"
    rg_QiaolunXuanZhongKuang1 ToUpperCheck;       // "到大写"
    rg_QiaolunXuanZhongKuang1 ToSimplifiedCheck;  // "到简体"
    rg_QiaolunXuanZhongKuang1 ToTraditionalCheck; // "到繁体"
    rg_QiaolunXuanZhongKuang1 HtmlCheck;          // "HTML实体解码"
    rg_QiaolunXuanZhongKuang1 UrlCheck;           // "URL解码"
    rg_QiaolunXuanZhongKuang1 UrlUtf8Check;       // "URL解码UTF8"
    rg_QiaolunXuanZhongKuang1 UnicodeCheck;       // "Unicode转义解码"
    // Working fields, written by PrepareRule.
    std::int32_t ConversionType = 0;
    std::int32_t PinyinPercent = 0;
    CWString AnnotationTemplate;
    rg_QiaolunXuanZhongKuangChanXuanLei1 ConversionGroup;

private:
    void SetUpControls();
    // The members in ConversionType order.
    std::array<rg_QiaolunXuanZhongKuang1*, 12> Members();
    std::array<CWinControl*, 7> OptionControls();
    std::int32_t OnPick(const CBaseObject* sender);
    std::int32_t OnEdit(const CBaseObject* sender);
    std::int32_t OnCheckClicked(const CBaseObject* sender);
};
