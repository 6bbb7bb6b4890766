// Colour mode: choosing the custom-colour item (item 0) asks a colour
// chooser of its own for a colour. The chooser keeps the messages flowing,
// so this control may be redrawn, or even destroyed, before Popup returns.
#include "base/MessagePump.h"
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

#include <memory>

void rg_QiaolunZuGeKuang1::PickCustomColour() {
    const std::weak_ptr<int> alive = m_alive;
    std::int32_t chosen = -1;
    {
        rg_QiaolunYanSeXuanZeChuangKouLei chooser;
        chosen = chooser.Popup(GetHandle(), GetColour());
    }
    if (alive.expired()) {
        return;
    }
    if (chosen == -1) {
        SetColour(CustomColour);
        return;
    }
    SetColour(static_cast<COLORREF>(chosen));
    PumpMessages();
    if (!alive.expired()) {
        ColourChanged.Fire(this);
    }
}
