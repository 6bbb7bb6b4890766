#pragma once
// The edit-control and rich-edit messages the program sends to the native
// text controls (SendMessage), with Win32's numbers.

inline constexpr unsigned WM_GETTEXT = 0x000D;
inline constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
inline constexpr unsigned WM_CUT = 0x0300;
inline constexpr unsigned WM_COPY = 0x0301;
inline constexpr unsigned WM_PASTE = 0x0302;
inline constexpr unsigned WM_CLEAR = 0x0303;
inline constexpr unsigned WM_UNDO = 0x0304;
inline constexpr unsigned WM_ENTERIDLE = 0x0121;

inline constexpr unsigned EM_GETSEL = 0x00B0; // returns start | end << 16; wParam/lParam: int* or 0
inline constexpr unsigned EM_SETSEL = 0x00B1; // start (-1: no selection), end (-1: to the end)
inline constexpr unsigned EM_SCROLLCARET = 0x00B7;
inline constexpr unsigned EM_GETLINECOUNT = 0x00BA;
inline constexpr unsigned EM_REPLACESEL = 0x00C2; // lParam: const char16_t* (zero-terminated)
inline constexpr unsigned EM_LIMITTEXT = 0x00C5;
inline constexpr unsigned EM_CANUNDO = 0x00C6;
inline constexpr unsigned EM_UNDO = 0x00C7;
inline constexpr unsigned EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr unsigned EM_SETREADONLY = 0x00CF;
inline constexpr unsigned EM_CANPASTE = 0x0432;
inline constexpr unsigned EM_SETBKGNDCOLOR = 0x0443; // wParam non-zero: system colour; lParam: COLORREF
