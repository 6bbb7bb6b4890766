#pragma once
// The check box: a button in check-box mode that paints in its owner's
// colour, with the square mark at its left edge as high as its caption.

#include "controls/rg_QiaolunAnNiu1.h"

class rg_QiaolunXuanZhongKuang1 : public rg_QiaolunAnNiu1 {
    RG_OBJECT(rg_QiaolunXuanZhongKuang1, rg_QiaolunAnNiu1, u"rg_tarsk_app::rg_QiaolunXuanZhongKuang1")

public:
    rg_QiaolunXuanZhongKuang1();
    void CopyFrom(const rg_QiaolunXuanZhongKuang1& other) { rg_QiaolunAnNiu1::CopyFrom(other); }
};
