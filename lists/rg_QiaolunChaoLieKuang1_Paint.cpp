// Painting and scrolling of the grid. Until the painter is built, repaint
// requests only respect the rules every caller relies on: nothing happens
// while AutoRepaint is 0 or before the window exists.

#include "lists/rg_QiaolunChaoLieKuang1.h"

void rg_QiaolunChaoLieKuang1::PaintRows(int row, int column, int updateScrollBars, int changedOnly, int onlyRow,
                                        int onUiThread) {
    (void)row;
    (void)column;
    (void)updateScrollBars;
    (void)changedOnly;
    (void)onlyRow;
    (void)onUiThread;
    if (AutoRepaint == 0 || !HasWindow()) {
        return;
    }
}

void rg_QiaolunChaoLieKuang1::PaintHeader(int headerOnly, int onUiThread) {
    (void)headerOnly;
    (void)onUiThread;
    if (AutoRepaint == 0 || !HasWindow()) {
        return;
    }
}

void rg_QiaolunChaoLieKuang1::UpdateRowMetrics() {}

int rg_QiaolunChaoLieKuang1::ColumnWidthLimit() const {
    return -1;
}
