#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first
}

void rg_ZhuChuangKouLei::BindEvents() {
    BindReaderEvents();
    BindFileOperationEvents();
    BindDuplicateEvents();
}
