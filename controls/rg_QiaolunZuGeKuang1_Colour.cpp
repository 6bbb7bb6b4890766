// Colour mode: choosing the custom-colour item (item 0) asks the colour
// chooser window for a colour. Until that window is part of the program the
// choice ends as if the chooser closed without one.
#include "controls/rg_QiaolunZuGeKuang1.h"

void rg_QiaolunZuGeKuang1::PickCustomColour() {
    SetColour(CustomColour);
}
