/*
 * Builds pop-up menus from a line-based definition text and shows them. ParseMenuDefinition turns
 * the text into MenuItemRecord entries. EnsureMenu parses the definition on first use into a
 * NativeMenuHolder that copies of the menu share, and the state, caption, delete and append calls
 * edit those records by command id. Each edit calls Invalidate, so the Qt menus are built again
 * from the records only when TrackPopup next asks for one. TrackPopup shows the menu, or asks the
 * test hook instead, and posts the chosen id to the owner window as WM_COMMAND.
 */
#include "base/ui/rg_CaiChanLei.h"

#include "base/ShownName.h"
#include "base/ui/CWinControl.h"
#include "base/ui/detail/PlainTooltip.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <charconv>
#include <memory>

using rg_ui::detail::ToQString;

namespace {

// Reads a leading decimal number. Spaces, tabs, carriage returns and one '+' are skipped, then
// digits are read up to the first other character. "  +12x" gives 12. An empty, non-numeric or
// out-of-range text gives 0, because from_chars then leaves value untouched.
int ReadInt(const CWString& text) {
    const std::string bytes = text.ToUtf8();
    int value = 0;
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    std::from_chars(begin, end, value);
    return value;
}

// Any non-zero number is true: "1" and "-1" are true, while "" and "yes" are false.
bool ReadFlag(const CWString& text) {
    return ReadInt(text) != 0;
}

} // namespace

bool ParseMenuDefinition(const CWString& text, std::vector<MenuItemRecord>& items) {
    items.clear();
    std::vector<CWString> lines;
    int start = 0;
    const int length = text.GetLength();
    // Running on to i == length emits the last line even when no '\n' follows it. An empty text
    // therefore yields one empty line, and a text ending in '\n' yields a trailing empty line.
    for (int i = 0; i <= length; ++i) {
        if (i == length || text[i] == u'\n') {
            CWString line = text.Mid(start, i - start);
            if (!line.IsEmpty() && line.Last() == u'\r') {
                line.Truncate(line.GetLength() - 1); // tolerate "\r\n" texts
            }
            lines.push_back(std::move(line));
            start = i + 1;
        }
    }
    if (lines.empty()) {
        return false;
    }
    // An unreadable first line reads as 0 and is refused like any other unknown version.
    const int version = ReadInt(lines[0]);
    if (version != 1 && version != 2) {
        return false;
    }
    const std::size_t fields = version == 2 ? 12 : 11;
    // Only whole records are read. With version 2 and 26 lines (the header plus 25), records start
    // at 1 and 13. One at 25 would need lines up to 36, so that single leftover line is dropped,
    // as is the empty line a final '\n' adds.
    for (std::size_t at = 1; at + fields <= lines.size(); at += fields) {
        MenuItemRecord r;
        r.Level = std::clamp(ReadInt(lines[at]), 0, 2);
        r.Caption = lines[at + 1];
        r.Name = lines[at + 2];
        r.CommandId = ReadInt(lines[at + 3]);
        r.Tip = lines[at + 4];
        r.ShortcutKey = lines[at + 5];
        r.Ctrl = ReadFlag(lines[at + 6]);
        r.Shift = ReadFlag(lines[at + 7]);
        r.Separator = ReadFlag(lines[at + 8]);
        r.Checked = ReadFlag(lines[at + 9]);
        r.Disabled = ReadFlag(lines[at + 10]);
        // Version 1 has no image field, so its items get -1.
        r.ImageIndex = version == 2 ? ReadInt(lines[at + 11]) : -1;
        items.push_back(std::move(r));
    }
    return true;
}

// For caption "Open", key "O", Ctrl set and Shift clear, this gives Open, a tab, then Ctrl+O; the
// tab separates the caption from the shortcut column. The caption goes through ShownName so its
// hidden characters appear spelt out.
CWString MenuItemDisplayText(const MenuItemRecord& item) {
    CWString text = ShownName(item.Caption);
    if (!item.ShortcutKey.IsEmpty()) {
        text += u'\t';
        if (item.Ctrl)
            text += u"Ctrl+";
        if (item.Shift)
            text += u"Shift+";
        text += item.ShortcutKey;
    }
    return text;
}

namespace rg_ui::detail {

// The built menu: the item records with their states, and the Qt menus made
// from them when the menu is first shown.
class NativeMenuHolder final : public CRefObject {
public:
    // The records in definition order. All item state lives here, and the Qt menus are only a view
    // built from it.
    std::vector<MenuItemRecord> items;
    std::vector<std::unique_ptr<QMenu>> popups; // one per level-0 item, made on demand
    // False until Build has run since the last Invalidate.
    bool qtBuilt = false;

    // Separators are skipped, so a separator's command id never matches. When ids repeat, the
    // first match wins.
    int Find(int commandId) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].Separator && items[i].CommandId == commandId) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Counts level-0 items, which equals the number of menus Build pushes into popups, so the same
    // index selects the same pop-up in both.
    int SubmenuCount() const {
        int n = 0;
        for (const MenuItemRecord& r : items) {
            n += r.Level == 0 ? 1 : 0;
        }
        return n;
    }
    // The Qt menus are rebuilt from the records whenever a change made them stale.
    void Invalidate() {
        popups.clear();
        qtBuilt = false;
    }
    // Builds lazily on first request; a submenu index outside the built menus gives null.
    QMenu* Popup(int submenu) {
        if (!qtBuilt) {
            Build();
        }
        return submenu >= 0 && submenu < static_cast<int>(popups.size()) ? popups[submenu].get() : nullptr;
    }

private:
    // Level-0 items add no action of their own; each starts a new top QMenu. A level-2 item hangs
    // under a submenu made from the nearest level-1 action before it. If there is none (a level-1
    // separator came between, or the item directly follows the level-0 item), the item is skipped.
    // Level-1 items before any level-0 item are skipped too, since top is still null.
    void Build() {
        popups.clear();
        QMenu* top = nullptr;
        QMenu* sub = nullptr; // the submenu of the last level-1 item
        QAction* lastLevel1 = nullptr;
        for (const MenuItemRecord& r : items) {
            if (r.Level == 0) {
                popups.push_back(std::make_unique<QMenu>());
                top = popups.back().get();
                sub = nullptr;
                lastLevel1 = nullptr;
                continue;
            }
            QMenu* into = top;
            if (r.Level == 2) {
                if (!sub && lastLevel1 && top) {
                    // The level-1 item before becomes the submenu's header.
                    auto* menu = new QMenu(top);
                    menu->setTitle(lastLevel1->text());
                    lastLevel1->setMenu(menu);
                    sub = menu;
                }
                into = sub;
            } else {
                // A level-1 item ends the current submenu, so a later run of level-2 items opens a
                // new one under that item.
                sub = nullptr;
            }
            if (!into) {
                continue;
            }
            if (r.Separator) {
                into->addSeparator();
                if (r.Level == 1)
                    lastLevel1 = nullptr;
                continue;
            }
            QAction* action = into->addAction(ToQString(MenuItemDisplayText(r)));
            // The command id rides on the action so that TrackPopup can read back which item was
            // chosen.
            action->setData(r.CommandId);
            // Only items with a check mark are made checkable. An item unchecked later through
            // SetChecked is rebuilt without the check box.
            action->setCheckable(r.Checked);
            action->setChecked(r.Checked);
            action->setEnabled(!r.Disabled);
            if (!r.Tip.IsEmpty()) {
                action->setToolTip(detail::PlainTooltip(r.Tip));
            }
            if (r.Level == 1) {
                lastLevel1 = action;
            }
        }
        qtBuilt = true;
    }
};

} // namespace rg_ui::detail

using rg_ui::detail::NativeMenuHolder;

namespace {

// A function-local static, so the hook exists on first use and is shared by every menu. An empty
// hook means the real menu is shown.
rg_CaiChanLei::TrackHook& TrackHookStorage() {
    static rg_CaiChanLei::TrackHook hook;
    return hook;
}

} // namespace

rg_CaiChanLei::rg_CaiChanLei() = default;
rg_CaiChanLei::~rg_CaiChanLei() = default;
rg_CaiChanLei::rg_CaiChanLei(const rg_CaiChanLei& other) : CBaseObject(other) {
    CopyFrom(other);
}

rg_CaiChanLei& rg_CaiChanLei::operator=(const rg_CaiChanLei& other) {
    CopyFrom(other);
    return *this;
}

void rg_CaiChanLei::CopyFrom(const rg_CaiChanLei& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    // The holder is shared rather than copied, so items edited through either copy change in both.
    // A later SetMenuDefinition on one copy drops only that copy's holder.
    m_holder = other.m_holder;
    m_definition = other.m_definition;
}

bool rg_CaiChanLei::Equals(const CBaseObject* other) const {
    const rg_CaiChanLei* o = SameClass(this, other);
    // Two separately built menus are unequal even when built from the same text. Two unbuilt menus
    // compare on their headers alone, since both holders are null.
    return o && HeaderEquals(*o) && o->m_holder.Get() == m_holder.Get();
}

CWString rg_CaiChanLei::MenuDefinition() const {
    return m_definition;
}

void rg_CaiChanLei::SetMenuDefinition(const CWString& text) {
    m_definition = text;
    // Dropping the holder makes the next EnsureMenu parse the new text. Copies that shared the old
    // holder keep it.
    m_holder.Reset();
}

// MenuDefinition is virtual, so a derived class's text is read here. Once a holder exists, the
// definition is not read again until SetMenuDefinition resets it. A failed parse leaves no holder,
// so each later call parses again.
bool rg_CaiChanLei::EnsureMenu() {
    if (m_holder) {
        return true;
    }
    std::vector<MenuItemRecord> items;
    if (!ParseMenuDefinition(MenuDefinition(), items)) {
        return false;
    }
    auto holder = CRefHolder<NativeMenuHolder>::Adopt(new NativeMenuHolder);
    holder->items = std::move(items);
    m_holder = std::move(holder);
    return true;
}

bool rg_CaiChanLei::HasMenu() const noexcept {
    return static_cast<bool>(m_holder);
}

int rg_CaiChanLei::GetSubmenuCount() {
    return EnsureMenu() ? m_holder->SubmenuCount() : 0;
}

int rg_CaiChanLei::GetItemState(int commandId) {
    if (!EnsureMenu()) {
        return -1;
    }
    const int i = m_holder->Find(commandId);
    if (i < 0) {
        return -1;
    }
    const MenuItemRecord& r = m_holder->items[static_cast<std::size_t>(i)];
    // The result uses the same bits callers set: a checked, disabled item gives 2 | 4 = 6, and a
    // plain item gives 0.
    return (r.Checked ? kMenuChecked : 0) | (r.Disabled ? kMenuDisabled : 0);
}

bool rg_CaiChanLei::SetItemState(int commandId, int add, int remove) {
    if (!EnsureMenu()) {
        return false;
    }
    const int i = m_holder->Find(commandId);
    if (i < 0) {
        return false;
    }
    MenuItemRecord& r = m_holder->items[static_cast<std::size_t>(i)];
    const int before = (r.Checked ? kMenuChecked : 0) | (r.Disabled ? kMenuDisabled : 0);
    // Remove applies before add, so a bit named in both ends up set. With before 2, add 4 and
    // remove 2: (2 & ~2) | 4 = 4, so the check mark goes and the item becomes disabled.
    const int after = (before & ~remove) | add;
    if (after != before) {
        // Applied to the native item only when the state changes.
        r.Checked = (after & kMenuChecked) != 0;
        r.Disabled = (after & kMenuDisabled) != 0;
        m_holder->Invalidate();
    }
    return true;
}

bool rg_CaiChanLei::IsChecked(int commandId) {
    const int state = GetItemState(commandId);
    // state > 0 turns the -1 of a missing item, whose bits would all test as set, into false.
    return state > 0 && (state & kMenuChecked) != 0;
}

bool rg_CaiChanLei::SetChecked(int commandId, bool checked) {
    // Checking adds the bit and unchecking removes it. The result is false only when the menu or
    // the item is missing.
    return SetItemState(commandId, checked ? kMenuChecked : 0, checked ? 0 : kMenuChecked);
}

bool rg_CaiChanLei::IsDisabled(int commandId) {
    const int state = GetItemState(commandId);
    return state > 0 && (state & kMenuDisabled) != 0;
}

bool rg_CaiChanLei::SetDisabled(int commandId, bool disabled) {
    return SetItemState(commandId, disabled ? kMenuDisabled : 0, disabled ? 0 : kMenuDisabled);
}

CWString rg_CaiChanLei::GetCaption(int commandId) {
    if (!EnsureMenu()) {
        return {};
    }
    const int i = m_holder->Find(commandId);
    return i < 0 ? CWString() : m_holder->items[static_cast<std::size_t>(i)].Caption;
}

bool rg_CaiChanLei::SetCaption(int commandId, const CWString& caption) {
    if (!EnsureMenu()) {
        return false;
    }
    const int i = m_holder->Find(commandId);
    if (i < 0) {
        return false;
    }
    m_holder->items[static_cast<std::size_t>(i)].Caption = caption;
    m_holder->Invalidate();
    return true;
}

bool rg_CaiChanLei::HasItem(int commandId) {
    return EnsureMenu() && m_holder->Find(commandId) >= 0;
}

bool rg_CaiChanLei::DeleteItem(int commandId) {
    if (!EnsureMenu()) {
        return false;
    }
    const int i = m_holder->Find(commandId);
    if (i < 0) {
        return false;
    }
    auto& items = m_holder->items;
    // With levels 0,1,2,2,1, deleting the item at index 1 erases indexes 1 to 3. Deleting a
    // level-0 item erases its whole pop-up, up to the next level-0 item. A level-2 item stops at
    // the next lower-level item and goes alone.
    auto first = items.begin() + i;
    auto last = first + 1;
    // A level-1 item takes the entries of its submenu with it; a top item its pop-up.
    while (last != items.end() && last->Level > first->Level) {
        ++last;
    }
    items.erase(first, last);
    m_holder->Invalidate();
    return true;
}

bool rg_CaiChanLei::AppendItemBeside(int siblingId, int commandId, const CWString& caption) {
    if (!EnsureMenu()) {
        return false;
    }
    const int i = m_holder->Find(siblingId);
    if (i < 0) {
        return false;
    }
    auto& items = m_holder->items;
    const int level = items[static_cast<std::size_t>(i)].Level;
    // A level-0 sibling is refused: new items only join a pop-up or a submenu.
    if (level == 0) {
        return false;
    }
    // The end of the sibling's menu: the next item of a lower level.
    std::size_t at = static_cast<std::size_t>(i) + 1;
    // With levels 0,1,1,2,0 and the sibling at index 1, the scan passes indexes 2 and 3 and
    // inserts at 4, the end of that pop-up. A level-2 sibling stops at the next level-1 or level-0
    // item, the end of its submenu.
    while (at < items.size() && items[at].Level >= level) {
        ++at;
    }
    // The new item has no tip, shortcut or image and starts enabled and unchecked; its name
    // repeats the caption.
    MenuItemRecord r;
    r.Level = level;
    r.Caption = caption;
    r.Name = caption;
    r.CommandId = commandId;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    m_holder->Invalidate();
    return true;
}

std::vector<MenuItemRecord> rg_CaiChanLei::GetItems() {
    // Returns a copy, so changing the result does not touch the menu.
    return EnsureMenu() ? m_holder->items : std::vector<MenuItemRecord>();
}

int rg_CaiChanLei::TrackPopup(int submenu, int x, int y, CWinControl* owner) {
    // An unreadable definition, or a submenu index outside 0 to count-1, shows nothing and returns
    // 0.
    if (!EnsureMenu() || submenu < 0 || submenu >= m_holder->SubmenuCount()) {
        return 0;
    }
    // The holder stays alive across the modal loop even if the menu object is reset.
    const CRefHolder<NativeMenuHolder> holder = m_holder;
    // The owner is kept as a handle and looked up again after the menu closes, so the post goes
    // only to a window the handle still names at that point.
    const int ownerHandle = owner ? owner->GetHandle() : 0;
    int chosen = 0;
    // The hook takes precedence over the real menu. Without a hook, a menu is shown only under a
    // QApplication; under a plain core application, chosen stays 0.
    if (const TrackHook& hook = TrackHookStorage()) {
        chosen = hook(*this, submenu, x, y);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QPointer<QMenu> popup = holder->Popup(submenu);
        if (popup) {
            // exec blocks until the menu closes. A dismissed menu returns no action and leaves
            // chosen at 0.
            if (QAction* action = popup->exec(QPoint(x, y))) {
                chosen = action->data().toInt();
            }
        }
    }
    if (chosen != 0) {
        if (CWinControl* target = CWinControl::FromHandle(ownerHandle)) {
            rg_ui::detail::ControlAccess::SetTrackedMenu(*target, this);
            // Only the low 16 bits go in wParam: id 70000 posts 4464, though TrackPopup still
            // returns 70000. The owner records this menu as the one that asked before the command
            // arrives.
            PostWindowMessage(ownerHandle, WM_COMMAND, static_cast<std::uintptr_t>(chosen) & 0xFFFF, 0);
        }
    }
    return chosen;
}

// Passing an empty hook brings back the real menu.
void rg_CaiChanLei::SetTrackHookForTests(TrackHook hook) {
    TrackHookStorage() = std::move(hook);
}
