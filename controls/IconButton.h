#pragma once
// The usual set-up of a dialog button with an SVG icon: caption (nullptr
// keeps it), font, the icon resource as its normal picture and the square
// icon size. The pictures are rendered when the button's window is made.

#include "controls/rg_QiaolunAnNiu1.h"

void PrepareIconButton(rg_QiaolunAnNiu1& button, const char16_t* caption, const char16_t* fontText, int resourceId,
                       int iconSize);
