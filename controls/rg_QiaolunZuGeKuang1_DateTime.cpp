// Date-time field editing of the inner edit box (DateTimeEditing). Until the
// field editor is part of the program no key is taken, so the edit box keeps
// its own handling.
#include "controls/rg_QiaolunZuGeKuang1.h"

int rg_QiaolunZuGeKuang1::EditDateTimeField(int key) {
    (void)key;
    return 0;
}
