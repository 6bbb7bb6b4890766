/*
 * Gives the check box its defaults: check-box mode, every fill and border in the owner's colour,
 * not centred, no margin.
 */
#include "controls/rg_QiaolunXuanZhongKuang1.h"

#include "controls/OwnerDrawnFrame.h"

rg_QiaolunXuanZhongKuang1::rg_QiaolunXuanZhongKuang1() {
    CheckBoxMode = 1;
    NormalFill = HotFill = PressedFill = DisabledFill = kColourOfOwner;
    NormalBorder = HotBorder = PressedBorder = DisabledBorder = kColourOfOwner;
    CheckMarkStyle = 2;
    Centred = 0;
    Margin = 0;
}
