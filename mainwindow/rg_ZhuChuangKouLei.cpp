#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

namespace {

using Window = rg_ZhuChuangKouLei;

CWString Text(const char16_t* text) {
    return CWString::Const(text);
}

} // namespace

rg_ZhuChuangKouLei::rg_ZhuChuangKouLei() {
    InitDefaults();
}

rg_ZhuChuangKouLei::~rg_ZhuChuangKouLei() {
    *m_alive = false;
    ReadingWalker.Stopped = 1;
    GatherWalker.Stopped = 1;
    BeginControlDestruction(*this, Receiver);
}

void rg_ZhuChuangKouLei::InitDefaults() {
    SetCaption(Text(u"巧纶·易名坊 v[版本名称]"));
}

void rg_ZhuChuangKouLei::CopyFrom(const rg_ZhuChuangKouLei& other) {
    CWinForm::CopyFrom(other);
}

bool rg_ZhuChuangKouLei::Equals(const CBaseObject* other) const {
    return other == this;
}

void rg_ZhuChuangKouLei::SaveToStream(ObjectStream& stream) const {
    CWinForm::SaveToStream(stream);
}

void rg_ZhuChuangKouLei::LoadFromStream(ObjectStream& stream) {
    CWinForm::LoadFromStream(stream);
}

int rg_ZhuChuangKouLei::DesignedWidth() const {
    return DesignedPixels(1280);
}

int rg_ZhuChuangKouLei::DesignedHeight() const {
    return DesignedPixels(720);
}

int rg_ZhuChuangKouLei::OnCreated() {
    MainWindowPointer = this;
    return 0;
}

int rg_ZhuChuangKouLei::OnClosing() {
    return 0;
}

void rg_ZhuChuangKouLei::SetupListColumns(rg_QiaolunChaoLieKuang1&, const CWString&) {}

void rg_ZhuChuangKouLei::BuildFilterSwitchGroups() {}

void rg_ZhuChuangKouLei::GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) {
    const int rows = FileList.GetRowCount();
    paths.Clear(rows);
    // The duplicate modes insert a column at index 3.
    const int folderColumn = FileList.GetColumnCount() == 5 ? 4 : 5;
    for (int row = 0; row < rows; ++row) {
        CWString path = FileList.GetCellText(row, folderColumn);
        path += u"/";
        path += FileList.GetCellText(row, 0);
        paths.Append(path);
    }
}

rg_DuoBiaoQianJiShiBenZhuChuangKouLei* rg_ZhuChuangKouLei::GetNotepadWindow() {
    return NotepadWindow;
}

CWinForm* rg_ZhuChuangKouLei::GetNotepadForm() {
    return GetNotepadWindow();
}

rg_QiaolunAnNiu1* rg_ZhuChuangKouLei::ListButton(int index) {
    rg_QiaolunAnNiu1* const buttons[kListButtonCount] = {
        &ExportButton, &CopyNamesButton, &CopyPathsButton, &ReadButton,   &LocateButton,
        &OpenButton,   &CopyToButton,    &MoveToButton,    &DeleteButton, &SelectAllButton};
    return index >= 0 && index < kListButtonCount ? buttons[index] : nullptr;
}
