/*
 * Binds controls to the settings file. Each binder builds a full key with MakeKey. BindMode, read
 * through Saving(), then decides the direction: the binder either writes the control's current
 * value or reads the stored value back. When it reads, the control's current value is the default,
 * so a missing key leaves the control as it is. The global SettingsStore is defined before
 * g_registration in this file, so it is built before it is registered with core and is
 * unregistered before it is destroyed. Window positions are split into five numbers, and sentinel
 * fields are merged with the current bounds before anything moves.
 */
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"

#include "base/InputState.h"
#include "base/NumberText.h"
#include "base/TextSplit.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "base/ui/rg_CaiChanLei.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/SettingsKeys.h"

#include <climits>

rg_QiaolunMFCZuJianPeiZhiLei SettingsStore;

namespace {

// Core's free settings operations reach the store through this registration;
// it is made right after the store and withdrawn before the store goes.
struct SettingsStoreRegistration {
    SettingsStoreRegistration() { SetSettingsStoreObject(&SettingsStore); }
    ~SettingsStoreRegistration() {
        // Clears the registration only while it still names this store, so another object
        // registered since then stays in place.
        if (GetSettingsStoreObject() == &SettingsStore) {
            SetSettingsStoreObject(nullptr);
        }
    }
};
const SettingsStoreRegistration g_registration;

// KeyCache is keyed by integers, so a control's address is turned into one here.
std::intptr_t AddressOf(const void* control) {
    return reinterpret_cast<std::intptr_t>(control);
}

// The platform's bounds setter: INT_MIN keeps a coordinate, -1 keeps a size.
struct Bounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Each sentinel field takes the current value. For example, wanted {INT_MIN, 40, -1, 300} with now
// {10, 20, 640, 480} gives {10, 40, 640, 300}.
Bounds KeepSentinels(Bounds wanted, const Bounds& now) {
    if (wanted.Left == INT_MIN) {
        wanted.Left = now.Left;
    }
    if (wanted.Top == INT_MIN) {
        wanted.Top = now.Top;
    }
    if (wanted.Width == -1) {
        wanted.Width = now.Width;
    }
    if (wanted.Height == -1) {
        wanted.Height = now.Height;
    }
    return wanted;
}

// Callers use this to skip a move and redraw that would change nothing.
bool SameBounds(const Bounds& a, const Bounds& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

} // namespace

namespace settings_binding_detail {

// Returns false only when splitting yields no items at all. Up to five numbers are read; missing
// ones stay 0 and extra ones are ignored, so "100,50,800,600" gives State 0.
bool ParseWindowPosition(const CWString& text, WindowPositionValue& out) {
    CMStringArray items;
    if (SplitText(text.View(), u",", items, true, true) == 0) {
        return false;
    }
    int numbers[5] = {};
    for (int i = 0; i < 5 && i < items.GetCount(); ++i) {
        numbers[i] = TextToInt(items.GetAt(i).View());
    }
    out = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    return true;
}

// The display scale is part of the key, so a position saved at one DPI is never read back at
// another.
CWString WindowPositionPrefix(double scale) {
    return CWString(u"窗口位置<DPI") + RealToText(scale) + u">";
}

} // namespace settings_binding_detail

void rg_QiaolunMFCZuJianPeiZhiLei::CopyFrom(const rg_QiaolunMFCZuJianPeiZhiLei& other) {
    rg_QiaolunPeiZhiLei::CopyFrom(other);
    KeyCache = other.KeyCache;
    BindMode = other.BindMode;
}

// An explicit key is used as given and never cached. With an empty key, the per-control entry is
// filled only on its first use, so defaultName runs once per control and later changes to the name
// do not move the key.
CWString rg_QiaolunMFCZuJianPeiZhiLei::MakeKey(std::intptr_t control, std::u16string_view prefix, const CWString& key,
                                               const std::function<CWString()>& defaultName) {
    if (!key.IsEmpty()) {
        return CWString(prefix) + key;
    }
    CWString& cached = KeyCache.GetOrAdd(control);
    if (cached.IsEmpty()) {
        cached = CWString(prefix) + defaultName();
    }
    return cached;
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindWindowPosition(CWinControl& window, const CWString& key) {
    const CWString prefix = settings_binding_detail::WindowPositionPrefix(DisplayScale);
    const CWString fullKey = MakeKey(AddressOf(&window), prefix.View(), key, [&] { return window.GetCaption(); });
    auto* form = dynamic_cast<CWinForm*>(&window);

    // A form saves its own placement, state included, while a child always saves the normal state.
    if (Saving()) {
        WindowPlacement p;
        if (form) {
            p = form->GetPlacement();
        } else {
            // A child's position is in its parent's client area already.
            p = {window.GetLeft(), window.GetTop(), window.GetWidth(), window.GetHeight(), kShowNormal};
        }
        const CWString value = IntToText(p.Left) + u"," + IntToText(p.Top) + u"," + IntToText(p.Width) + u"," +
                               IntToText(p.Height) + u"," + IntToText(p.State);
        SetText(fullKey, value, false);
        return;
    }

    // The second reading decides, as with GetAsyncKeyState's "pressed since" bit.
    rg_ui::IsKeyDown(VK_CONTROL);
    // Holding Ctrl while loading leaves the window exactly as it is.
    if (rg_ui::IsKeyDown(VK_CONTROL) != 0) {
        return;
    }
    settings_binding_detail::WindowPositionValue v;
    if (!settings_binding_detail::ParseWindowPosition(GetText(fullKey, CWString(), false), v)) {
        return;
    }
    // A maximised form is maximised without the stored bounds being applied; a maximised child is
    // left unchanged.
    if (v.State == kShowMaximized) {
        if (form) {
            form->Maximize();
        }
        return;
    }
    // A stored minimised state restores nothing, so a window never comes back minimised.
    if (v.State == kShowMinimized) {
        return;
    }
    if (form) {
        const WindowPlacement p = form->GetPlacement();
        const Bounds now{p.Left, p.Top, p.Width, p.Height};
        const Bounds wanted = KeepSentinels({v.Left, v.Top, v.Width, v.Height}, now);
        if (!SameBounds(wanted, now)) {
            form->SetPlacement({wanted.Left, wanted.Top, wanted.Width, wanted.Height, kShowNormal});
        }
        return;
    }
    // Child coordinates are in the parent's client area; the child is redrawn after the move.
    const Bounds now{window.GetLeft(), window.GetTop(), window.GetWidth(), window.GetHeight()};
    const Bounds wanted = KeepSentinels({v.Left, v.Top, v.Width, v.Height}, now);
    if (!SameBounds(wanted, now)) {
        window.Move(wanted.Left, wanted.Top, wanted.Width, wanted.Height);
        window.Redraw();
    }
}

// Loading uses the current caption as the default, so a missing key keeps the text.
void rg_QiaolunMFCZuJianPeiZhiLei::BindEditBox(CWinControl& editBox, const CWString& key) {
    const CWString fullKey = MakeKey(AddressOf(&editBox), u"编辑框", key, [&] { return editBox.TagText; });
    if (Saving()) {
        SetText(fullKey, editBox.GetCaption(), false);
        return;
    }
    editBox.SetCaption(GetText(fullKey, editBox.GetCaption(), false));
}

// Not const, because a suffix is appended below for text and colour values.
void rg_QiaolunMFCZuJianPeiZhiLei::BindComboBox(rg_QiaolunZuGeKuang1& comboBox, const CWString& key, std::int32_t what,
                                                bool ownFile) {
    CWString fullKey = MakeKey(AddressOf(&comboBox), u"组合框", key, [&] {
        const CWString label = comboBox.GetLabel();
        return label.IsEmpty() ? comboBox.TagText : label;
    });
    // The shown text goes to its own value file when ownFile is set, and loading selects the item
    // by that text.
    if (what == ComboText) {
        fullKey += u".内容";
        if (Saving()) {
            SetText(fullKey, comboBox.GetDisplayedText(), ownFile);
            return;
        }
        comboBox.SelectByText(GetText(fullKey, comboBox.GetDisplayedText(), ownFile));
        return;
    }
    if (what != ComboSelection) {
        return;
    }
    // In colour mode the colour is stored as a signed 32-bit integer and cast back to COLORREF
    // when loading.
    if (comboBox.ColourMode > 0) {
        fullKey += u".颜色";
        const auto colour = static_cast<std::int32_t>(comboBox.GetColour());
        if (Saving()) {
            SetInt(fullKey, colour);
            return;
        }
        comboBox.SetColour(static_cast<COLORREF>(GetInt(fullKey, colour)));
        return;
    }
    // A selection outside the item range is stored as -1; for example, index 5 in a three-item box
    // saves -1.
    std::int32_t current = comboBox.GetSelectedIndex();
    if (current < 0 || current >= comboBox.GetItemCount()) {
        current = -1;
    }
    if (Saving()) {
        SetInt(fullKey, current);
        return;
    }
    comboBox.SelectIndex(GetInt(fullKey, current));
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindCheckBox(rg_QiaolunAnNiu1& checkBox, const CWString& key) {
    const CWString fullKey = MakeKey(AddressOf(&checkBox), u"巧纶选中框", key, [&] { return checkBox.GetCaption(); });
    const bool checked = checkBox.Checked != 0;
    if (Saving()) {
        SetBool(fullKey, checked);
        return;
    }
    const bool stored = GetBool(fullKey, checked);
    // The box is only written and redrawn when the stored state differs, so an unchanged box is
    // not repainted.
    if (stored != checked) {
        checkBox.Checked = stored ? 1 : 0;
        checkBox.Redraw();
    }
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindRadioGroup(rg_QiaolunXuanZhongKuangChanXuanLei1& group, const CWString& key) {
    const CWString fullKey = MakeKey(AddressOf(&group), u"巧纶选中框单选类", key,
                                     [&] { return Int64ToText(static_cast<std::int64_t>(group.GetSpareWord())); });
    const std::int32_t current = group.GetCheckedIndex();
    if (Saving()) {
        SetInt(fullKey, current);
        return;
    }
    const std::int32_t stored = GetInt(fullKey, current);
    // An index past the members names none of them: every member ends unchecked.
    for (int i = 0; i < group.GetMemberCount(); ++i) {
        rg_QiaolunAnNiu1* member = group.GetMember(i);
        // Null members are skipped, but their indexes still count.
        if (!member) {
            continue;
        }
        const std::int32_t want = i == stored ? 1 : 0;
        // Only members whose state changes are touched. For example, stored 2 in a four-member
        // group sets member 2 to 1 and every other member to 0.
        if ((member->Checked != 0) != (want != 0)) {
            member->Checked = want;
            member->Redraw();
        }
    }
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindButtonText(rg_QiaolunAnNiu1& button, const CWString& key, bool ownFile) {
    const CWString fullKey = MakeKey(AddressOf(&button), u"巧纶按钮", key, [&] { return button.GetCaption(); });
    if (Saving()) {
        // Saves the button's TagText, while the key's default name comes from the caption.
        SetText(fullKey, button.TagText, ownFile);
        return;
    }
    button.TagText = GetText(fullKey, button.TagText, ownFile);
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindTabControl(rg_QiaolunXuanZeGa6& tabControl, const CWString& key) {
    // Every call is handed to SettingsStore, which then passes this check. That store's BindMode
    // and section decide the result, not this object's.
    if (this != &SettingsStore) {
        SettingsStore.BindTabControl(tabControl, key);
        return;
    }
    const CWString fullKey = MakeKey(AddressOf(&tabControl), u"巧纶选择夹", key, [&] { return tabControl.TagText; });
    std::int32_t current = tabControl.CurrentIndex;
    // An index at or past the head count is stored as -1.
    if (current >= tabControl.GetHeadCount()) {
        current = -1;
    }
    if (Saving()) {
        SetInt(fullKey, current);
        return;
    }
    const std::int32_t stored = GetInt(fullKey, current);
    if (stored != tabControl.CurrentIndex) {
        tabControl.CurrentIndex = stored;
    }
    // Runs on every load, even when the stored index equals the current one.
    tabControl.Relayout(nullptr, 0, 0);
}

void rg_QiaolunMFCZuJianPeiZhiLei::BindMenuCheck(int commandId, const CWString& key, CWinControl& owner) {
    rg_CaiChanLei* menu = owner.GetWindowMenu();
    if (!menu || !menu->HasItem(commandId)) {
        return;
    }
    // Menu items are cached by command id rather than by address.
    const CWString fullKey = MakeKey(commandId, u"菜单", key, [&] { return menu->GetCaption(commandId); });
    const bool checked = menu->IsChecked(commandId);
    if (Saving()) {
        SetBool(fullKey, checked);
        return;
    }
    menu->SetChecked(commandId, GetBool(fullKey, checked));
}
