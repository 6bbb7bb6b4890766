// The duplicate comparison on the thread pool.
#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::BindDuplicateEvents() {}
