/*
 * Sets up an icon button in one call, copying the icon resource's bytes from IconResourceBytes
 * into the normal picture and setting both icon sides to iconSize.
 */
#include "controls/IconButton.h"

#include "controls/IconResources.h"

void PrepareIconButton(rg_QiaolunAnNiu1& button, const char16_t* caption, const char16_t* fontText, int resourceId,
                       int iconSize) {
    if (caption) {
        button.SetCaption(CWString::Const(caption));
    }
    button.SetFontText(CWString::Const(fontText));
    button.NormalPictureSource = IconResourceBytes(resourceId);
    button.IconWidth = iconSize;
    button.IconHeight = iconSize;
}
