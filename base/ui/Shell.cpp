#include "base/ui/Shell.h"

#include "base/FileManager.h"

#include "base/ui/detail/BitmapStore.h"
#include "base/ui/detail/NativeWidget.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/Seams.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QWidget>

using rg_ui::detail::FromQString;
using rg_ui::detail::ToQString;

namespace rg_ui {
namespace {

constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;
// How long an open waits for the desktop's opener to say how it went. An
// opener still running then has started the program and waits for it.
constexpr int kOpenerAnswerMs = 1500;

// Asks the desktop's file manager to show the item selected; its folder
// opens instead when no file manager answers.
int ShowInFileManager(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return kFileNotFound;
    }
    if (ShowItemsInFileManager({FromQString(info.absoluteFilePath())})) {
        return kOpened;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath())) ? kOpened : kNoAssociation;
}

// Opens a local path or a web address with xdg-open and takes its exit code
// as the answer: QDesktopServices only reports that it could start the
// opener, so an address that nothing opened (xdg-open's exit 3 or 4, or no
// browser at all) would count as opened.
int RunDesktopOpener(const QString& target, const QUrl& url) {
    if (!QCoreApplication::instance()) {
        return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
    }
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({target});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return kNoAssociation;
    }
    if (!opener->waitForFinished(kOpenerAnswerMs)) {
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return kOpened;
    }
    const bool normal = opener->exitStatus() == QProcess::NormalExit;
    const int code = opener->exitCode();
    delete opener;
    if (normal && code == 0) {
        return kOpened;
    }
    // xdg-open: 2 the file does not exist, 3 no tool for it, 4 the action failed.
    if (normal && code == 2) {
        return kFileNotFound;
    }
    return normal && code == 3 ? kNoAssociation : kOpenerFailed;
}

} // namespace

int ShellOpen(const CWString& file, const CWString& parameters) {
    if (const auto recorded = detail::RecordedInsteadOfOpening(file, parameters)) {
        return *recorded;
    }
    const QString target = ToQString(file.View());
    if (target.startsWith(QLatin1String("browse://"), Qt::CaseInsensitive)) {
        return ShowInFileManager(target.mid(9));
    }
    if (target.contains(QLatin1String("://"))) {
        const QUrl url(target, QUrl::TolerantMode);
        // A scheme starts with a letter, so the opener never reads the address as an option.
        if (!url.isValid() || url.scheme().isEmpty()) {
            return kNoAssociation;
        }
        return RunDesktopOpener(url.toString(QUrl::FullyEncoded), url);
    }
    const QFileInfo info(target);
    if (!info.exists()) {
        return kFileNotFound;
    }
    if (info.isFile() && info.isExecutable() && !parameters.IsEmpty()) {
        // The parameters travel as one argument: no shell ever parses them.
        return QProcess::startDetached(info.absoluteFilePath(), {ToQString(parameters.View())}) ? kOpened
                                                                                                : kNoAssociation;
    }
    return RunDesktopOpener(info.absoluteFilePath(), QUrl::fromLocalFile(info.absoluteFilePath()));
}

CWString GetClipboardText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    return FromQString(QGuiApplication::clipboard()->text());
}

bool ClipboardHasText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

bool SetClipboardText(const CWString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    if (text.IsEmpty()) {
        QGuiApplication::clipboard()->clear();
    } else {
        QGuiApplication::clipboard()->setText(ToQString(text.View()));
    }
    return true;
}

void Beep(unsigned type) {
    (void)type; // one system sound serves every MessageBeep type
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::beep();
    }
}

void SetControlCursor(CWinControl& control, CursorShape shape) {
    QWidget* widget = detail::NativeWidgetOf(&control);
    if (!widget) {
        return;
    }
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,   Qt::PointingHandCursor, Qt::IBeamCursor,
                                                  Qt::WaitCursor,    Qt::CrossCursor,        Qt::SizeHorCursor,
                                                  Qt::SizeVerCursor, Qt::SizeAllCursor,      Qt::ForbiddenCursor};
    widget->setCursor(kShapes[static_cast<int>(shape)]);
}

rg_WeiTuDuiXiangLei GrabWindowImage(const CWinControl& control) {
    QWidget* widget = detail::NativeWidgetOf(&control);
    if (!widget) {
        return {};
    }
    QImage image = widget->grab().toImage();
    image.setDevicePixelRatio(1.0);
    return detail::BitmapAccess::FromImage(std::move(image));
}

} // namespace rg_ui
