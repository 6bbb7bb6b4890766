/*
 * Translates a Qt key code, with its modifiers, into the Win32-style virtual-key code the program
 * reads. Keypad digits and signs are settled first, letters by arithmetic, and every other key by
 * a binary search in a table sorted at compile time. A key with no mapping gives 0, so callers
 * must read 0 as "no virtual key".
 */
#include "base/ui/detail/KeyMap.h"

#include "base/ui/WinDefs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rg_ui::detail {
namespace {

// One Qt key and its virtual key. Several Qt keys may share a virtual key: a shifted symbol maps
// to the key that types it, so Key_Exclam and Key_1 both give '1'.
struct KeyPair {
    int qt;
    int vk;
};

// Sorted by Qt key for binary search.
constexpr auto kTable = [] {
    // Entries may be written in any order, since the sort below orders them. Keep each Qt key to
    // one entry: with two, which one the search finds would depend on the sort.
    auto t = std::to_array<KeyPair>({
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_Exclam, '1'},
        {Qt::Key_QuoteDbl, VK_OEM_7},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Apostrophe, VK_OEM_7},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_Colon, VK_OEM_1},
        {Qt::Key_Semicolon, VK_OEM_1},
        {Qt::Key_Less, VK_OEM_COMMA},
        {Qt::Key_Equal, VK_OEM_PLUS},
        {Qt::Key_Greater, VK_OEM_PERIOD},
        {Qt::Key_Question, VK_OEM_2},
        {Qt::Key_At, '2'},
        {Qt::Key_BracketLeft, VK_OEM_4},
        {Qt::Key_Backslash, VK_OEM_5},
        {Qt::Key_BracketRight, VK_OEM_6},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Underscore, VK_OEM_MINUS},
        {Qt::Key_QuoteLeft, VK_OEM_3},
        {Qt::Key_BraceLeft, VK_OEM_4},
        {Qt::Key_Bar, VK_OEM_5},
        {Qt::Key_BraceRight, VK_OEM_6},
        {Qt::Key_AsciiTilde, VK_OEM_3},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_Print, VK_SNAPSHOT},
        {Qt::Key_Clear, VK_CLEAR},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_End, VK_END},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Meta, VK_LWIN},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_F1, VK_F1 + 0},
        {Qt::Key_F2, VK_F1 + 1},
        {Qt::Key_F3, VK_F1 + 2},
        {Qt::Key_F4, VK_F1 + 3},
        {Qt::Key_F5, VK_F1 + 4},
        {Qt::Key_F6, VK_F1 + 5},
        {Qt::Key_F7, VK_F1 + 6},
        {Qt::Key_F8, VK_F1 + 7},
        {Qt::Key_F9, VK_F1 + 8},
        {Qt::Key_F10, VK_F1 + 9},
        {Qt::Key_F11, VK_F1 + 10},
        {Qt::Key_F12, VK_F1 + 11},
        {Qt::Key_F13, VK_F1 + 12},
        {Qt::Key_F14, VK_F1 + 13},
        {Qt::Key_F15, VK_F1 + 14},
        {Qt::Key_F16, VK_F1 + 15},
        {Qt::Key_F17, VK_F1 + 16},
        {Qt::Key_F18, VK_F1 + 17},
        {Qt::Key_F19, VK_F1 + 18},
        {Qt::Key_F20, VK_F1 + 19},
        {Qt::Key_F21, VK_F1 + 20},
        {Qt::Key_F22, VK_F1 + 21},
        {Qt::Key_F23, VK_F1 + 22},
        {Qt::Key_F24, VK_F1 + 23},
        {Qt::Key_Super_L, VK_LWIN},
        {Qt::Key_Super_R, VK_RWIN},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_Help, VK_HELP},
        {Qt::Key_AltGr, VK_MENU},
        {Qt::Key_Cancel, VK_CANCEL},
        {Qt::Key_Select, VK_SELECT},
        {Qt::Key_Printer, VK_PRINT},
        {Qt::Key_0, '0'},
        {Qt::Key_1, '1'},
        {Qt::Key_2, '2'},
        {Qt::Key_3, '3'},
        {Qt::Key_4, '4'},
        {Qt::Key_5, '5'},
        {Qt::Key_6, '6'},
        {Qt::Key_7, '7'},
        {Qt::Key_8, '8'},
        {Qt::Key_9, '9'},
    });
    // std::sort is constexpr in C++20, so the table is ordered at compile time and lookups need no
    // setup at run time.
    std::sort(t.begin(), t.end(), [](const KeyPair& a, const KeyPair& b) { return a.qt < b.qt; });
    return t;
}();

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) noexcept {
    // This check comes before the table because keypad keys carry the same Qt codes as the main
    // keyboard. Keypad Enter, arrows and other keys not listed here fall through to the table.
    if (modifiers & Qt::KeypadModifier) {
        // The program reads keypad digits and signs as the main keyboard's keys.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            // For example, Key_7 with the keypad modifier gives '0' + 7, which is '7'.
            return '0' + (qtKey - Qt::Key_0);
        }
        switch (qtKey) {
        case Qt::Key_Minus:
            return VK_OEM_MINUS;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            // The keypad's decimal key gives the same virtual key whether Qt reports it as a
            // period or a comma.
            return VK_OEM_PERIOD;
        case Qt::Key_Slash:
            return VK_OEM_2;
        case Qt::Key_Asterisk:
            // Unlike the table, which maps Key_Asterisk to '8' and Key_Plus to VK_OEM_PLUS, the
            // keypad forms get their own virtual keys.
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        default:
            break;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Key_A through Key_Z are 0x41 through 0x5A.
        return qtKey; // Qt's letters are the ASCII capitals, as the virtual keys
    }
    if (qtKey >= 'a' && qtKey <= 'z') {
        // A lowercase code is folded to its capital: 'q' (0x71) minus 32 is 0x51, which is 'Q'.
        return qtKey - 32;
    }
    // lower_bound returns the first entry whose Qt key is not less than the one asked for. That
    // position exists even for absent keys, so the equality test below is needed.
    auto it =
        std::lower_bound(kTable.begin(), kTable.end(), qtKey, [](const KeyPair& p, int key) { return p.qt < key; });
    if (it != kTable.end() && it->qt == qtKey) {
        return it->vk;
    }
    // Keys outside the table, such as media keys, end here.
    return 0;
}

} // namespace rg_ui::detail
