#pragma once
// CWinLabel: the class library's native text label, the platform label
// (rg_label7: text, font, colours, alignment, tooltip) with a border style:
// a plain border (WS_BORDER) or a static edge (WS_EX_STATICEDGE, a sunken
// 1-pixel edge), set with ModifyStyle/ModifyExStyle before or after its
// window is made.

#include "base/ui/rg_label7.h"

class CWinLabel : public rg_label7 {
    RG_OBJECT(CWinLabel, rg_label7, u"rg_runtime::CWinLabel")

public:
    CWinLabel();
    ~CWinLabel() override;
    void CopyFrom(const CWinLabel& other) { rg_label7::CopyFrom(other); }

    // Layer use: the label, then its border.
    void PaintLabelAndBorder(void* qpainter) const;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
};
