#include "mainwindow/rg_ZhuChuangKouLei.h"

int rg_ZhuChuangKouLei::LayoutPanels() {
    return 0;
}
