// Reading folders into the file list, the filter switches and the path box's
// sub-folder list.
#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::BindReaderEvents() {}
