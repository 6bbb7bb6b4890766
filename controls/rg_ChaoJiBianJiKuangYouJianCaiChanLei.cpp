#include "controls/rg_ChaoJiBianJiKuangYouJianCaiChanLei.h"

namespace {

// Level, caption, name, command id, tip, shortcut key, Ctrl, Shift,
// separator, check mark, disabled: eleven fields per record.
constexpr char16_t kDefinition[] = u"1\n"
                                   u"0\n顶级菜单\n顶级菜单\n9000\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n撤销(&U)\n撤销\n9001\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n\n\n0\n\n\n0\n0\n1\n0\n0\n"
                                   u"1\n剪切(&C)\n剪切\n9002\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n复制(&O)\n复制\n9003\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n粘贴(&P)\n粘贴\n9004\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n删除(&D)\n删除\n9005\n\n\n0\n0\n0\n0\n0\n"
                                   u"1\n\n\n0\n\n\n0\n0\n1\n0\n0\n"
                                   u"1\n全选(&A)\n全选\n9006\n\n\n0\n0\n0\n0\n0";

} // namespace

CWString rg_ChaoJiBianJiKuangYouJianCaiChanLei::MenuDefinition() const {
    return CWString::Const(kDefinition);
}
