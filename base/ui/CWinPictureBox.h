#pragma once
// CWinPictureBox: a window that shows one picture, at its natural size from
// the top-left corner or stretched over the window, on a background colour.

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

class CWinPictureBox : public CWinControl {
    RG_OBJECT(CWinPictureBox, CWinControl, u"rg_runtime::CWinPictureBox")

public:
    CWinPictureBox();
    ~CWinPictureBox() override;
    void CopyFrom(const CWinPictureBox& other);

    void SetPicture(const rg_WeiTuDuiXiangLei& picture);
    const rg_WeiTuDuiXiangLei& GetPicture() const noexcept { return m_picture; }
    void SetStretch(bool stretch);
    bool IsStretched() const noexcept { return m_stretch; }
    // 0xFF000000 or -1: the button face colour.
    void SetBackColour(COLORREF colour);

    // Layer use.
    void PaintPicture(void* qpainter) const;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;

private:
    rg_WeiTuDuiXiangLei m_picture;
    bool m_stretch = false;
    COLORREF m_backColour = 0xFF000000u;
};
