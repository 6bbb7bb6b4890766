#include "base/ui/Application.h"

#include <QApplication>
#include <QLabel>

namespace rg_ui {

int RunPlaceholderWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QString::fromUtf16(u"巧纶·易名坊\n\n主窗口尚未构建：此版本只包含平台层与测试。\n"
                                    u"The main window is not built yet: this build holds the platform layer and its tests."));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QString::fromUtf16(u"巧纶·易名坊"));
    label.resize(640, 240);
    label.show();
    return app.exec();
}

}  // namespace rg_ui
