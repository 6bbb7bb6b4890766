#include "base/ui/DisplayScale.h"

#include "base/ui/Application.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Set once, by the start-up fit.
double g_fontScale = 1.0;
bool g_lowered = false;

} // namespace

double DrawingScale() noexcept {
    return DisplayScale < 1.0 && !g_lowered ? 1.0 : DisplayScale;
}

double FittedDisplayScale(double scale, int designedWidth, int designedHeight, int areaWidth, int areaHeight) noexcept {
    if (designedWidth <= 0 || designedHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return scale;
    const double room = std::min(static_cast<double>(areaWidth - kFrameAllowanceWidth) / designedWidth,
                                 static_cast<double>(areaHeight - kFrameAllowanceHeight) / designedHeight);
    if (scale <= room)
        return scale;
    // Steps of 0.05 keep the designed lengths whole numbers of pixels far
    // more often than an exact ratio would (1280 and 720 x 0.05 are whole).
    const double stepped = std::floor(room * 20.0 + 1e-9) / 20.0;
    return std::max(kLowestFittedScale, stepped);
}

namespace rg_ui {

void SetScreenDisplayScale(double scale) {
    DisplayScale = scale;
    g_fontScale = 1.0;
    g_lowered = false;
}

void FitDisplayScaleToWorkArea(int designedWidth, int designedHeight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const double fitted = FittedDisplayScale(DisplayScale, designedWidth, designedHeight, area.width(), area.height());
    if (fitted >= DisplayScale)
        return;
    const double ratio = fitted / DisplayScale;
    g_fontScale *= ratio;
    g_lowered = true;
    DisplayScale = fitted;
    // Qt's own texts (message boxes, native edits without a font of ours) too.
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * ratio);
        QGuiApplication::setFont(font);
    }
}

double FontScale() noexcept {
    return g_fontScale;
}

} // namespace rg_ui
