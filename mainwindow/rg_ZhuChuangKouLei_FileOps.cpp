// The file operations on the listed files, the row actions and the tool buttons.
#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::BindFileOperationEvents() {}
