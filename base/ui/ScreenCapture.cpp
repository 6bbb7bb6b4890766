/*
 * Watches a widget's native window for its first paint, and reads back screen pixels.
 * FirstPaintWatcher is parented to the widget and filters its events. On the first Paint event it
 * detaches itself and defers the callback by one turn of the event loop. GrabScreenImage copies
 * the screen area under the widget into a bitmap.
 */
#include "base/ui/ScreenCapture.h"

#include "base/ui/detail/BitmapStore.h"
#include "base/ui/detail/NativeWidget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace rg_ui {
namespace {

class FirstPaintWatcher : public QObject {
public:
    // The widget owns the watcher, so the watcher dies with the widget even if the widget is never
    // painted.
    FirstPaintWatcher(QWidget* widget, std::function<void()> done) : QObject(widget), m_done(std::move(done)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_fired) {
            m_fired = true;
            watched->removeEventFilter(this);
            // The backing store is flushed after the paint events of this turn.
            QPointer<FirstPaintWatcher> self(this);
            // The QPointer catches a widget, and so its watcher, that is destroyed before this
            // timer fires; done then never runs.
            QTimer::singleShot(0, [self] {
                if (!self)
                    return;
                // done is moved out before deleteLater, so it can run after the watcher is gone.
                auto done = std::move(self->m_done);
                self->deleteLater();
                if (done)
                    done();
            });
        }
        // Never consumes the event: the widget still paints normally.
        return false;
    }

private:
    std::function<void()> m_done;
    bool m_fired = false;
};

} // namespace

void CallAfterFirstPaint(CWinControl& window, std::function<void()> done) {
    QWidget* widget = detail::NativeWidgetOf(&window);
    if (!widget)
        return;
    // Not leaked: the widget parent owns it, and it deletes itself after firing.
    new FirstPaintWatcher(widget, std::move(done));
}

rg_WeiTuDuiXiangLei GrabScreenImage(const CWinControl& window) {
    QWidget* widget = detail::NativeWidgetOf(&window);
    if (!widget)
        return {};
    // A widget that is not yet on a screen falls back to the primary screen.
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    // Window 0 grabs from the whole screen at the widget's global origin, so any overlapping
    // windows appear in the image as well.
    QImage image = screen->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
    image.setDevicePixelRatio(1.0);
    return detail::BitmapAccess::FromImage(std::move(image));
}

} // namespace rg_ui
