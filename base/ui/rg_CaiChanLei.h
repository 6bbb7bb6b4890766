#pragma once
// rg_CaiChanLei: the pop-up and window menu. A derived class returns its
// items as a MenuDefinitionText (MenuDefinition, slot 18); the menu is built
// from it once, on first use, into a native-menu holder that copies share.
// Each item keeps a state word (kMenuChecked 2, kMenuDisabled 4) read and set
// by command id. A chosen item reaches the owner window as WM_COMMAND with the
// command id as wParam, posted, so it arrives after the tracking returned.
//
// MenuDefinitionText: lines split at "\n"; the first line is the version (1
// or 2); then per item twelve lines in version 2 (eleven in version 1, which
// lacks the image index): level (0 a top item whose entries form pop-up menu
// number n, 1 its entries, 2 the entries of the submenu opened by the level-1
// item before them), caption, name, command id, tip, shortcut key, Ctrl flag,
// Shift flag, separator flag, check-mark flag, disabled flag, image index.

#include "base/CBaseObject.h"
#include "base/CRefObject.h"
#include "base/CWString.h"

#include <functional>
#include <vector>

class CWinControl;

inline constexpr int kMenuChecked = 2;
inline constexpr int kMenuDisabled = 4;

struct MenuItemRecord {
    int Level = 0;
    CWString Caption;
    CWString Name;
    int CommandId = 0;
    CWString Tip;
    CWString ShortcutKey;
    bool Ctrl = false;
    bool Shift = false;
    bool Separator = false;
    bool Checked = false;
    bool Disabled = false;
    int ImageIndex = -1;
};

// Parses a MenuDefinitionText. False (and no items) for an unknown version;
// a record cut short at the end is dropped; levels are clamped to 0-2.
bool ParseMenuDefinition(const CWString& text, std::vector<MenuItemRecord>& items);
// The text shown for an item: the caption, then a tab and "Ctrl+", "Shift+"
// and the shortcut key when there is one.
CWString MenuItemDisplayText(const MenuItemRecord& item);

namespace rg_ui::detail {
class NativeMenuHolder;
}

class rg_CaiChanLei : public CBaseObject {
    RG_OBJECT(rg_CaiChanLei, CBaseObject, u"rg_runtime::rg_CaiChanLei")

public:
    rg_CaiChanLei();
    ~rg_CaiChanLei() override;
    rg_CaiChanLei(const rg_CaiChanLei& other);
    rg_CaiChanLei& operator=(const rg_CaiChanLei& other);
    // Copies share the native-menu holder.
    void CopyFrom(const rg_CaiChanLei& other);
    // Header words and the same holder.
    bool Equals(const CBaseObject* other) const override;

    // Slot 18: the definition. The base returns the text given to SetMenuDefinition.
    virtual CWString MenuDefinition() const;
    void SetMenuDefinition(const CWString& text);

    // Builds the menu from MenuDefinition when it has not been built yet.
    // False when the definition cannot be read.
    bool EnsureMenu();
    bool HasMenu() const noexcept;
    // Pop-up menus: one per level-0 item.
    int GetSubmenuCount();

    // By command id (the first item with that id). -1 / false / empty when no
    // item has the id.
    int GetItemState(int commandId);
    // Adds and removes state bits; true when the item exists.
    bool SetItemState(int commandId, int add, int remove);
    bool IsChecked(int commandId);
    bool SetChecked(int commandId, bool checked);
    bool IsDisabled(int commandId);
    bool SetDisabled(int commandId, bool disabled);
    CWString GetCaption(int commandId);
    bool SetCaption(int commandId, const CWString& caption);
    bool HasItem(int commandId);
    // Removes the item (and a submenu it opens).
    bool DeleteItem(int commandId);
    // Appends an item to the menu or submenu that holds `siblingId`.
    bool AppendItemBeside(int siblingId, int commandId, const CWString& caption);
    // The items as they are now (captions, states), in definition order.
    std::vector<MenuItemRecord> GetItems();

    // Shows pop-up menu `submenu` at the screen point and waits until it
    // closes. The chosen command id (0 for none) is returned and, when an
    // owner window exists, posted to it as WM_COMMAND.
    int TrackPopup(int submenu, int x, int y, CWinControl* owner);

    // Test seam: replaces the visible menu. The hook gets the menu, the
    // submenu index and the point, and returns the command id to choose.
    using TrackHook = std::function<int(rg_CaiChanLei& menu, int submenu, int x, int y)>;
    static void SetTrackHookForTests(TrackHook hook);

private:
    CRefHolder<rg_ui::detail::NativeMenuHolder> m_holder;
    CWString m_definition;
};
