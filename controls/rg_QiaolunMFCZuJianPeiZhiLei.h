#pragma once
// The settings file with control binding: one call per control both loads
// the control from CurrentSection (BindMode 0) and saves it there (any other
// BindMode). A window assigns CurrentSection and BindMode, calls a binder per
// control and, after saving, Save. The binders never write the file.
//
// Every key is a prefix for the kind of control followed by the caller's key
// or, when that is empty, a name taken from the control the first time it is
// bound; that first key is kept per control (by address; menu items by
// command id) for the rest of the run, so a later caption change keeps it.

#include "core/rg_QiaolunPeiZhiLei.h"

#include "base/CWString.h"
#include "base/Tables.h"

#include <cstdint>
#include <functional>
#include <string_view>

class CWinControl;
class rg_QiaolunAnNiu1;
class rg_QiaolunXuanZeGa6;
class rg_QiaolunXuanZhongKuangChanXuanLei1;
class rg_QiaolunZuGeKuang1;

class rg_QiaolunMFCZuJianPeiZhiLei : public rg_QiaolunPeiZhiLei {
    RG_OBJECT(rg_QiaolunMFCZuJianPeiZhiLei, rg_QiaolunPeiZhiLei, u"rg_tarsk_app::rg_QiaolunMFCZuJianPeiZhiLei")

public:
    enum : std::int32_t { ModeLoad = 0, ModeSave = 1 };
    // What BindComboBox binds.
    enum : std::int32_t { ComboSelection = 0, ComboText = 1 };

    // The settings file's fields, then KeyCache and BindMode.
    void CopyFrom(const rg_QiaolunMFCZuJianPeiZhiLei& other);

    // "窗口位置<DPI" + DisplayScale + ">" + key (default: the title text), as
    // "left,top,width,height,state". Loading maximises on state 3, ignores
    // state 2, moves and sizes otherwise; a missing value or Ctrl held
    // changes nothing.
    void BindWindowPosition(CWinControl& window, const CWString& key);
    // "编辑框" + key (default: TagText): the window text.
    void BindEditBox(CWinControl& editBox, const CWString& key);
    // "组合框" + key (default: the label, else TagText). what 0: the selected
    // index, or in colour mode the colour under ".颜色"; what 1: the shown
    // text under ".内容" (in its own value file with ownFile); other values
    // bind nothing. Loading an index raises the box's SelectionChanged.
    void BindComboBox(rg_QiaolunZuGeKuang1& comboBox, const CWString& key, std::int32_t what, bool ownFile = false);
    // "巧纶选中框" + key (default: the caption): the check state. Loading
    // redraws a changed box and raises no event.
    void BindCheckBox(rg_QiaolunAnNiu1& checkBox, const CWString& key);
    // "巧纶选中框单选类" + key (default: the group's spare word in decimal):
    // the index of the first checked member. Loading checks that member alone
    // (an index that names no member leaves none checked) and raises no event.
    void BindRadioGroup(rg_QiaolunXuanZhongKuangChanXuanLei1& group, const CWString& key);
    // "巧纶按钮" + key (default: the caption): the button's TagText. Nothing is redrawn.
    void BindButtonText(rg_QiaolunAnNiu1& button, const CWString& key, bool ownFile = false);
    // "巧纶选择夹" + key (default: TagText): the current tab, -1 for none.
    // Loading always relayouts (TabChanged when a hidden page shows). Works on
    // the SettingsStore whichever object it is called on.
    void BindTabControl(rg_QiaolunXuanZeGa6& tabControl, const CWString& key);
    // "菜单" + key (default: the item's caption): the check mark of the item
    // of the owner window's menu. Nothing when the owner has no menu or the
    // menu no such item.
    void BindMenuCheck(int commandId, const CWString& key, CWinControl& owner);

    // 0: binders load values into controls; otherwise they save controls.
    std::int32_t BindMode = ModeLoad;
    // Control address (menu item: command id) -> full settings key.
    rg_BianZhengShuDaoWenBenXingHaXiBiao KeyCache;

private:
    bool Saving() const noexcept { return BindMode != ModeLoad; }
    // Prefix + key, or the control's cached key, made from prefix + the
    // default name on first use.
    CWString MakeKey(std::intptr_t control, std::u16string_view prefix, const CWString& key,
                     const std::function<CWString()>& defaultName);
};

// The program's one settings object, made before the application object and
// registered as core's settings store (SetSettingsStoreObject) at the same time.
extern rg_QiaolunMFCZuJianPeiZhiLei SettingsStore;

namespace settings_binding_detail {
// The window-position value text split into its five numbers; false when it
// holds no number at all (the window then stays as it is).
struct WindowPositionValue {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = 0;
};
bool ParseWindowPosition(const CWString& text, WindowPositionValue& out);
// "窗口位置<DPI" + the scale as "%.15G" ("0" near zero) + ">".
CWString WindowPositionPrefix(double scale);
} // namespace settings_binding_detail
