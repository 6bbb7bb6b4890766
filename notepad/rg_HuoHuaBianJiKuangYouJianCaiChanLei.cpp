/*
 * Supplies the editor's right-click menu as version-2 definition text: one top item (id 8000) over
 * copy, paste, cut, delete, undo, select all, copy all and paste all, with two separator records
 * (id 0, separator field 1) splitting them into three groups.
 */
#include "notepad/rg_HuoHuaBianJiKuangYouJianCaiChanLei.h"

namespace {

// Level, caption, name, command id, tip, shortcut key, Ctrl, Shift,
// separator, check mark, disabled, image: twelve fields per record.
constexpr char16_t kDefinition[] = u"2\n"
                                   u"0\n顶级菜单\n顶级菜单\n8000\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n复制(&O)\n复制\n8003\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n粘贴(&P)\n粘贴\n8004\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n\n\n0\n\n\n0\n0\n1\n0\n0\n-1\n"
                                   u"1\n剪切(&C)\n剪切\n8002\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n删除(&D)\n删除\n8005\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n撤销(&U)\n撤销\n8001\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n全选(&A)\n全选\n8006\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n\n\n0\n\n\n0\n0\n1\n0\n0\n-1\n"
                                   u"1\n复制全部\n复制全部\n8007\n\n\n0\n0\n0\n0\n0\n-1\n"
                                   u"1\n粘贴全部\n粘贴全部\n8008\n\n\n0\n0\n0\n0\n0\n-1";

} // namespace

// The command ids written in the records must stay equal to the EditorMenuCommand values, since
// the menu reports them as they appear there.
CWString rg_HuoHuaBianJiKuangYouJianCaiChanLei::MenuDefinition() const {
    return CWString::Const(kDefinition);
}
