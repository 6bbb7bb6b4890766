/*
 * Holds the fixed table of the twelve rename rules and looks a rule up by its RenameFunction
 * index. Indices outside the table give null.
 */
#include "rename/RenameRules.h"

namespace {

// Rows must stay in RenameFunction order, because FindRenameRule indexes by position, not by the
// Index field. Every panel is designed 741 wide; only the content and conversion panels are taller
// than 100.
constexpr RenameRuleInfo kRules[kRenameRuleCount] = {
    {RenameNumbering, u"编号", u"rg_WenJianGaiMingBianHaoLei", u"文件改名·编号", 741, 100},
    {RenameReplace, u"替换", u"rg_WenJianGaiMingTiHuanLei", u"文件改名·替换", 741, 100},
    {RenameRegex, u"正则", u"rg_WenJianGaiMingZhengZeLei", u"文件改名·正则", 741, 100},
    {RenameWildcard, u"通配", u"rg_WenJianGaiMingTongPeiFuLei", u"文件改名·通配符", 741, 100},
    {RenameDelete, u"删除", u"rg_WenJianGaiMingShanChuLei", u"文件改名·删除", 741, 100},
    {RenameInsert, u"插入", u"rg_WenJianGaiMingChaRuLei", u"文件改名·插入", 741, 100},
    {RenameClear, u"清除", u"rg_WenJianGaiMingQingChuLei", u"文件改名·清除", 741, 100},
    {RenameExtract, u"提取", u"rg_WenJianGaiMingDiQuLei", u"文件改名·提取", 741, 100},
    {RenameContent, u"内容", u"rg_WenJianGaiMingDiQuNeiRongLei", u"文件改名·提取内容", 741, 433},
    {RenameList, u"列表", u"rg_WenJianGaiMingLieBiaoLei", u"文件改名·列表", 741, 100},
    {RenameTime, u"时间", u"rg_WenJianGaiMingShiJianLei", u"文件改名·时间", 741, 100},
    {RenameConversion, u"转换", u"rg_WenJianGaiMingZhuaiHuanLei", u"文件改名·转换", 741, 231},
};

} // namespace

const RenameRuleInfo* FindRenameRule(std::int32_t index) noexcept {
    return index >= 0 && index < kRenameRuleCount ? &kRules[index] : nullptr;
}
