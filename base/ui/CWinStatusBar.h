#pragma once
// CWinStatusBar: the platform status bar, a row of parts along the bottom of
// a form. Each part has a width in pixels (-1: to the right edge) and a text.

#include "base/ui/CWinControl.h"

#include <vector>

class CWinStatusBar : public CWinControl {
    RG_OBJECT(CWinStatusBar, CWinControl, u"rg_runtime::CWinStatusBar")

public:
    CWinStatusBar();
    ~CWinStatusBar() override;
    void CopyFrom(const CWinStatusBar& other);

    // Parts from the design's text: five lines per part (width, text style,
    // icon, text, tip), each line ended by "\n".
    void SetPartsText(const CWString& text);
    void SetParts(const std::vector<int>& widths);
    int GetPartCount() const noexcept { return static_cast<int>(m_parts.size()); }
    int GetPartWidth(int index) const;
    void SetPartText(int index, const CWString& text);
    CWString GetPartText(int index) const;
    void SetPartTip(int index, const CWString& tip);
    // Left edge and width of a part at the present window width.
    void GetPartRect(int index, int& left, int& width) const;

    // Unless told otherwise a status bar is 22 designed pixels high, or one
    // line of its font and 4 pixels when that is more.
    void ApplyDefaultGeometry(CreateParams& params) override;

    // Layer use.
    void PaintParts(void* qpainter) const;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;

private:
    struct Part {
        int Width = -1;
        CWString Text;
        CWString Tip;
    };
    std::vector<Part> m_parts;
};
