#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::ReadWriteSettings(int) {}
