// Bulk adding: a reader switches the automatic repaint off while it adds a
// folder's rows, so a shown grid does not repaint and resize its scroll bars
// once per row, and asks for a timed repaint now and then to show progress.

#include "base/Thread.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"

void rg_QiaolunChaoLieKuang1::SetAutoRepaint(int on) {
    const bool wasOff = AutoRepaint == 0;
    AutoRepaint = on != 0 ? 1 : 0;
    if (AutoRepaint == 1 && wasOff) {
        PaintHeader(0, 0);
        PaintRows(-1, -1, 1, 0, 0, 0);
    }
}

int rg_QiaolunChaoLieKuang1::RepaintProgress() {
    if (AutoRepaint != 0 || !HasWindow() || IsBeingDestroyed() || !IsGuiThread() || !ProgressPaint.Due()) {
        return 0;
    }
    PaintHeaderNow(0);
    PaintRowsNow(-1, -1, 1, 0, 0);
    return 1;
}

// A reader drops the extra column of a duplicate read before its next read.
int rg_QiaolunChaoLieKuang1::RemoveColumn(int index) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        if (!Rows.IsEmpty() || index < 0 || index >= Columns.GetCount()) {
            return 0;
        }
        Columns.RemoveAt(index);
    }
    PaintHeader(0, 0);
    return 1;
}
