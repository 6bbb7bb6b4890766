#include "base/ui/Dialogs.h"

#include "base/ShownName.h"
#include "base/ui/NativeFont.h"
#include "base/ui/detail/MessageBoxBuild.h"
#include "base/ui/detail/NativeWidget.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/Seams.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

using rg_ui::detail::FromQString;
using rg_ui::detail::ToQString;

namespace rg_ui {
namespace detail {

bool IsScreenless() {
    const QString platform = QGuiApplication::platformName();
    return !qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen") ||
           platform == QLatin1String("minimal");
}

} // namespace detail

namespace {

QWidget* OwnerWindow(const CWinControl* owner) {
    QWidget* widget = detail::NativeWidgetOf(owner);
    if (widget) {
        return widget->window();
    }
    return QApplication::activeWindow();
}

struct ButtonSet {
    int ids[3];
    int count;
};

ButtonSet ButtonsOf(unsigned type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL, 0}, 2};
    default:
        return {{IDOK, 0, 0}, 1};
    }
}

QMessageBox::StandardButton QtButtonOf(int id) {
    switch (id) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// The texts the program's messages name ("单击 [取消] 按钮"), as Windows
// shows them, whatever Qt's translations say.
QString ButtonTextOf(int id) {
    switch (id) {
    case IDCANCEL:
        return QStringLiteral("取消");
    case IDABORT:
        return QStringLiteral("中止");
    case IDRETRY:
        return QStringLiteral("重试");
    case IDIGNORE:
        return QStringLiteral("忽略");
    case IDYES:
        return QStringLiteral("是");
    case IDNO:
        return QStringLiteral("否");
    default:
        return QStringLiteral("确定");
    }
}

QMessageBox::Icon QtIconOf(unsigned type) {
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int DefaultMessageBoxAnswer(unsigned type) noexcept {
    const ButtonSet set = ButtonsOf(type);
    const int index = static_cast<int>((type >> 8) & 0xF);
    return set.ids[index < set.count ? index : 0];
}

namespace detail {

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const CWString& text, const CWString& caption,
                                             unsigned type) {
    auto box = std::make_unique<QMessageBox>(QtIconOf(type), ToQString(WithVisibleBidiControls(caption).View()),
                                             QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(WithVisibleBidiControls(text).View()));
    const int fallback = DefaultMessageBoxAnswer(type);
    const ButtonSet set = ButtonsOf(type);
    QAbstractButton* cancel = nullptr;
    for (int i = 0; i < set.count; ++i) {
        QPushButton* button = box->addButton(QtButtonOf(set.ids[i]));
        button->setText(ButtonTextOf(set.ids[i]));
        if (set.ids[i] == fallback) {
            box->setDefaultButton(button);
        }
        if (set.ids[i] == IDCANCEL || set.count == 1) {
            cancel = button;
        }
    }
    if (cancel) {
        box->setEscapeButton(cancel);
    }
    if (type & MB_TOPMOST) {
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return box;
}

} // namespace detail

int ShowMessageBox(const CWinControl* owner, const CWString& givenText, const CWString& givenCaption, unsigned type) {
    // What the user is asked, as it is drawn: a scripted answer records it so.
    const CWString text = WithVisibleBidiControls(givenText);
    const CWString caption = WithVisibleBidiControls(givenCaption);
    const int fallback = DefaultMessageBoxAnswer(type);
    if (auto scripted = detail::ScriptedMessageBox(text, caption, type, fallback, detail::IsScreenless())) {
        return *scripted;
    }
    const std::unique_ptr<QMessageBox> owned = detail::BuildMessageBox(OwnerWindow(owner), text, caption, type);
    QMessageBox& box = *owned;
    const ButtonSet set = ButtonsOf(type);
    QAbstractButton* const cancel = box.escapeButton();
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < set.count; ++i) {
        if (clicked && box.standardButton(clicked) == QtButtonOf(set.ids[i])) {
            return set.ids[i];
        }
    }
    // Closed without a button: what Esc would have given.
    return cancel ? (set.count == 1 ? IDOK : IDCANCEL) : fallback;
}

CWString FileDialogFilterToQt(const CWString& filter) {
    const QStringList parts = ToQString(filter.View()).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return FromQString(filters.join(QStringLiteral(";;")));
}

namespace {

QString SelectedFilter(const QString& filters, int index) {
    const QStringList list = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    return index >= 1 && index <= list.size() ? list[index - 1] : QString();
}

QString StartPath(const FileDialogOptions& options) {
    QString folder = ToQString(options.InitialFolder.View());
    QString name = ToQString(options.FileName.View());
    if (folder.isEmpty()) {
        return name;
    }
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

} // namespace

std::vector<CWString> ShowOpenFileDialog(const CWinControl* owner, const FileDialogOptions& options) {
    if (auto scripted = detail::ScriptedFileDialog(false, options.Title, options.Filter, detail::IsScreenless())) {
        return *scripted;
    }
    const QString filters = ToQString(FileDialogFilterToQt(options.Filter).View());
    QString selected = SelectedFilter(filters, options.FilterIndex);
    std::vector<CWString> chosen;
    if (options.MultiSelect) {
        const QStringList files = QFileDialog::getOpenFileNames(OwnerWindow(owner), ToQString(options.Title.View()),
                                                                StartPath(options), filters, &selected);
        for (const QString& file : files) {
            chosen.push_back(FromQString(file));
        }
    } else {
        const QString file = QFileDialog::getOpenFileName(OwnerWindow(owner), ToQString(options.Title.View()),
                                                          StartPath(options), filters, &selected);
        if (!file.isEmpty()) {
            chosen.push_back(FromQString(file));
        }
    }
    return chosen;
}

CWString ShowSaveFileDialog(const CWinControl* owner, const FileDialogOptions& options) {
    if (auto scripted = detail::ScriptedFileDialog(true, options.Title, options.Filter, detail::IsScreenless())) {
        return scripted->empty() ? CWString() : scripted->front();
    }
    const QString filters = ToQString(FileDialogFilterToQt(options.Filter).View());
    QString selected = SelectedFilter(filters, options.FilterIndex);
    QFileDialog::Options flags;
    if (!options.OverwritePrompt) {
        flags |= QFileDialog::DontConfirmOverwrite;
    }
    QString file = QFileDialog::getSaveFileName(OwnerWindow(owner), ToQString(options.Title.View()), StartPath(options),
                                                filters, &selected, flags);
    if (file.isEmpty()) {
        return {};
    }
    if (!options.DefaultExtension.IsEmpty() && QFileInfo(file).suffix().isEmpty()) {
        file += QLatin1Char('.') + ToQString(options.DefaultExtension.View());
    }
    return FromQString(file);
}

namespace {
FolderBrowserFunction g_folderBrowser = nullptr;
} // namespace

void InstallFolderBrowser(FolderBrowserFunction browser) {
    g_folderBrowser = browser;
}

CWString ShowFolderDialog(const CWinControl* owner, const CWString& title, const CWString& initialFolder) {
    if (auto scripted = detail::ScriptedFileDialog(false, title, CWString(), detail::IsScreenless(), initialFolder)) {
        return scripted->empty() ? CWString() : scripted->front();
    }
    if (g_folderBrowser) {
        return g_folderBrowser(owner, title, initialFolder);
    }
    return FromQString(QFileDialog::getExistingDirectory(OwnerWindow(owner), ToQString(title.View()),
                                                         ToQString(initialFolder.View())));
}

namespace {

CWString FontTextOf(const QFont& font) {
    CWString text = detail::FromQString(font.family());
    text += u", ";
    text.AppendInt(font.pointSize() > 0 ? font.pointSize() : 11);
    text += font.bold() ? u", 1" : u", 0";
    text += font.italic() ? u", 1" : u", 0";
    text += font.underline() ? u", 1" : u", 0";
    text += font.strikeOut() ? u", 1" : u", 0";
    text += u", 0";
    return text;
}

} // namespace

bool ShowFontDialog(const CWinControl* owner, CWString& fontText) {
    if (auto scripted = detail::ScriptedFontDialog(detail::IsScreenless())) {
        if (scripted->IsEmpty()) {
            return false;
        }
        fontText = *scripted;
        return true;
    }
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, detail::FontFromText(fontText), OwnerWindow(owner));
    if (!accepted) {
        return false;
    }
    fontText = FontTextOf(font);
    return true;
}

bool PrintPlainText(const CWinControl* owner, const CWString& text, const CWString& fontText, const CWString& jobName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQString(jobName.View()));
    if (auto scripted = detail::ScriptedPrintDialog(detail::IsScreenless())) {
        if (scripted->IsEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(scripted->View()));
    } else {
        QPrintDialog dialog(&printer, OwnerWindow(owner));
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
    }
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setDefaultFont(detail::FontFromText(fontText));
    document.setPlainText(ToQString(text.View()));
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

} // namespace rg_ui
