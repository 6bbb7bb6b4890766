#pragma once
// Private: the one table from Qt keys to Windows virtual-key codes.

#include <Qt>

namespace rg_ui::detail {

// The virtual key of a Qt key event; 0 when the key has no code. Keypad
// digits give the digit keys (48-57), keypad minus, decimal point and divide
// give 189, 190 and 191; shifted symbols give their key (Shift+1 is '1').
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) noexcept;

} // namespace rg_ui::detail
