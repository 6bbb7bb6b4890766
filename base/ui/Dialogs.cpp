#include "base/ui/Dialogs.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/ShownName.h"
#include "base/ui/NativeFont.h"
#include "base/ui/detail/FileDialogBuild.h"
#include "base/ui/detail/MessageBoxBuild.h"
#include "base/ui/detail/ModalOwner.h"
#include "base/ui/detail/NativeWidget.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/Seams.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// Boxes and dialogs are transient for the window that opened them.
QWidget* OwnerWindow(const CWinControl* owner) {
    return detail::ModalOwnerWindow(owner);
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

namespace {

// Room for the rounding between our measure and the label's own.
constexpr int kFitSlack = 2;

// `line` in at most `width` pixels (see FittedBoxText).
QString ShortenedLine(const QString& line, const QFontMetricsF& metrics, qreal width) {
    if (metrics.horizontalAdvance(line) <= width) {
        return line;
    }
    std::vector<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        bounds.push_back(at);
    }
    const QString ellipsis(QChar(0x2026));
    // The longest start that fits a third of the width.
    const qreal headRoom = (width - metrics.horizontalAdvance(ellipsis)) / 3;
    std::size_t head = 0;
    for (std::size_t low = 1, high = bounds.size() - 1; low <= high;) {
        const std::size_t middle = (low + high) / 2;
        if (metrics.horizontalAdvance(line.left(bounds[middle])) <= headRoom) {
            head = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    const QString start = line.left(bounds[head]) + ellipsis;
    // The longest end that fits beside it.
    const auto fits = [&](std::size_t from) {
        return metrics.horizontalAdvance(start + line.mid(bounds[from])) <= width;
    };
    std::size_t tail = bounds.size() - 1;
    for (std::size_t low = head + 1, high = bounds.size() - 1; low <= high;) {
        const std::size_t middle = (low + high) / 2;
        if (fits(middle)) {
            tail = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    while (tail + 1 < bounds.size() && !fits(tail)) {
        ++tail;
    }
    return start + line.mid(bounds[tail]);
}

// The box behind ShowMessageBox: lays its text out once more for the screen
// it is shown on, before QMessageBox sizes itself.
class ProgramMessageBox final : public QMessageBox {
public:
    ProgramMessageBox(Icon icon, const QString& title, QString text, QWidget* parent)
        : QMessageBox(icon, title, QString(), NoButton, parent), m_text(std::move(text)) {}

    // Each line of the text one line of the box: QMessageBox breaks lines
    // wider than half the screen or 500 pixels, and anywhere at all past
    // its widest box. So the lines are shortened to fit that widest box, and
    // the label is kept as wide as the widest of them.
    void FitText() {
        setTextFormat(Qt::PlainText);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label) {
            setText(m_text);
            return;
        }
        ensurePolished();
        const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
        const int screenWidth = on ? on->availableGeometry().width() : 1024;
        const int widestBox = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
        // What the box needs beside its text: margins, the icon, spacing.
        label->setWordWrap(false);
        label->setMinimumWidth(widestBox);
        layout()->invalidate();
        layout()->activate();
        const int beside = std::max(0, layout()->totalMinimumSize().width() - widestBox);
        const int width = std::max(1, widestBox - beside - kFitSlack);
        const QString fitted = FittedBoxText(m_text, label->font(), width);
        setText(fitted);
        const QFontMetricsF metrics(label->font());
        qreal widest = 0;
        for (QString line : fitted.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r'))) {
                line.chop(1);
            }
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        label->setMinimumWidth(std::min(static_cast<int>(std::ceil(widest)) + kFitSlack, width + kFitSlack));
        layout()->invalidate();
    }

protected:
    void showEvent(QShowEvent* event) override {
        FitText();
        QMessageBox::showEvent(event);
    }

private:
    QString m_text;
};

} // namespace

QString FittedBoxText(const QString& text, const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const bool returned = line.endsWith(QLatin1Char('\r'));
        if (returned) {
            line.chop(1);
        }
        line = ShortenedLine(line, metrics, width);
        if (returned) {
            line += QLatin1Char('\r');
        }
    }
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const CWString& text, const CWString& caption,
                                             unsigned type, const std::vector<CWString>& buttonTexts) {
    auto box = std::make_unique<ProgramMessageBox>(QtIconOf(type), ToQString(ShownName(caption).View()),
                                                   ToQString(ShownText(text).View()), parent);
    const int fallback = DefaultMessageBoxAnswer(type);
    const ButtonSet set = ButtonsOf(type);
    QAbstractButton* cancel = nullptr;
    for (int i = 0; i < set.count; ++i) {
        QPushButton* button = box->addButton(QtButtonOf(set.ids[i]));
        const bool given = static_cast<std::size_t>(i) < buttonTexts.size() && !buttonTexts[i].IsEmpty();
        button->setText(given ? ToQString(buttonTexts[i].View()) : ButtonTextOf(set.ids[i]));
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
    box->FitText();
    return box;
}

} // namespace detail

namespace {

// `parent`: the window the box is modal on; `owner` is kept with a scripted
// answer's record.
int RunMessageBox(QWidget* parent, const CWinControl* owner, const CWString& givenText, const CWString& givenCaption,
                  unsigned type, const std::vector<CWString>& buttonTexts = {}) {
    // What the user is asked, as it is drawn: a scripted answer records it so.
    const CWString text = ShownText(givenText);
    const CWString caption = ShownName(givenCaption);
    const int fallback = DefaultMessageBoxAnswer(type);
    if (auto scripted = detail::ScriptedMessageBox(text, caption, type, fallback, detail::IsScreenless(), owner)) {
        return *scripted;
    }
    const std::unique_ptr<QMessageBox> owned = detail::BuildMessageBox(parent, text, caption, type, buttonTexts);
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

} // namespace

int ShowMessageBox(const CWinControl* owner, const CWString& text, const CWString& caption, unsigned type) {
    return RunMessageBox(OwnerWindow(owner), owner, text, caption, type);
}

int ShowMessageBox(const CWinControl* owner, const CWString& text, const CWString& caption, unsigned type,
                   const std::vector<CWString>& buttonTexts) {
    return RunMessageBox(OwnerWindow(owner), owner, text, caption, type, buttonTexts);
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

namespace detail {

namespace {

// Qt greys the accept button while the typed text names no file it sees:
// the name of a file in the folder dialog, a link to itself, a name with
// '"' that it reads as a list. Enter then did nothing, without a word. The
// button stays on for any typed text, and the dialog's accept says why a
// name cannot be taken.
class ChoiceKeptOn final : public QObject {
public:
    ChoiceKeptOn(QLineEdit& edit, QAbstractButton& button) : QObject(&button), m_edit(&edit), m_button(&button) {
        button.installEventFilter(this);
        // After Qt's own handlers of the same signal.
        QObject::connect(&edit, &QLineEdit::textChanged, this, [this] { KeepOn(); });
        KeepOn();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_button && event->type() == QEvent::EnabledChange) {
            KeepOn();
        }
        return false;
    }

private:
    void KeepOn() {
        if (m_edit && m_button && !m_button->isEnabled() && !m_edit->text().isEmpty()) {
            m_button->setEnabled(true);
        }
    }

    QPointer<QLineEdit> m_edit;
    QPointer<QAbstractButton> m_button;
};

void KeepChoiceOn(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!edit || !buttons || dialog.property("rg_choiceKeptOn").toBool()) {
        return;
    }
    dialog.setProperty("rg_choiceKeptOn", true);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            new ChoiceKeptOn(*edit, *button);
        }
    }
}

// Takes the file actions away again when the dialog is shown: its widgets may
// be made only then (after a native dialog failed to start).
class FileActionsGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                TakeAwayFileActions(*dialog);
                KeepChoiceOn(*dialog);
            }
        }
        return false;
    }
};

bool IsDeleteKey(const QKeySequence& key) {
    return key == QKeySequence(Qt::Key_Delete) || QKeySequence::keyBindings(QKeySequence::Delete).contains(key);
}

} // namespace

void TakeAwayFileActions(QFileDialog& dialog) {
    for (const char* name : {"qt_rename_action", "qt_delete_action"}) {
        if (QAction* action = dialog.findChild<QAction*>(QLatin1String(name))) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(false);
            action->setVisible(false); // the context menu enables, never shows
        }
    }
    for (QShortcut* shortcut : dialog.findChildren<QShortcut*>()) {
        const QList<QKeySequence> keys = shortcut->keys();
        if (std::any_of(keys.begin(), keys.end(), IsDeleteKey)) {
            QObject::disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
            shortcut->setEnabled(false);
        }
    }
    // No renaming in place either (F2, a second click); a folder the user
    // makes with "New Folder" is still named in place.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")) {
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
    }
}

namespace {

// What the open and folder dialogs say when the chosen file (folder) is not
// there.
const char16_t* MissingAnswer(bool folder) {
    return folder ? u"\r\n找不到文件夹。\r\n请检查文件夹名是否正确。" : u"\r\n找不到文件。\r\n请检查文件名是否正确。";
}

CWString ChoiceAnswerText(const QString& path, const char16_t* why) {
    return ShownName(FromQString(QFileInfo(path).fileName())) + why;
}

std::string NativeOf(const QString& path) {
    return PathToNative(FromQString(path).View());
}

// Why a chosen name cannot be opened: gone (a link to nothing too), or the
// system's own reason, such as a link that leads back to itself.
CWString UnopenableAnswer(const QString& path, bool folder) {
    struct stat st {};
    const std::string native = NativeOf(path);
    // Only a name that is not there (or leads nowhere) is missing; any other
    // failure to look at it (too long, no way in) is said as what it is.
    const bool named = lstat(native.c_str(), &st) == 0;
    if (!named ? errno == ENOENT : stat(native.c_str(), &st) == 0 || errno == ENOENT) {
        return ChoiceAnswerText(path, MissingAnswer(folder));
    }
    const CWString why = FileFailureReason(FileResult::FromErrno(errno));
    return ShownName(FromQString(QFileInfo(path).fileName())) + u"\r\n无法打开：" + why + u"。";
}

// Qt's own answers to a choice ("not found" after its own second look, the
// overwrite question) read the name as rich text, and a file that vanishes
// between the program's look and Qt's would bring them up. So the dialog
// never runs Qt's accept on a choice: it looks once, says what is wrong
// through the plain-text box, and ends with exactly the names it looked at.
class ProgramFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    const QStringList& Chosen() const noexcept { return m_chosen; }

    void accept() override {
        if (Typed() == QLatin1String("..")) {
            QFileDialog::accept(); // only goes up a folder, before any look at a file
            return;
        }
        if (fileMode() == QFileDialog::AnyFile) {
            TakeSaveName();
            return;
        }
        const QStringList files = Names();
        if (files.isEmpty()) {
            return;
        }
        switch (fileMode()) {
        // One look at each name: the file's type first, which tells whether
        // it is there too.
        case QFileDialog::Directory: {
            const QFileInfo info(files.first());
            if (info.isDir()) {
                Choose(files);
            } else if (!info.exists()) {
                SayUnopenable(files.first(), true);
            } else {
                Say(files.first(), u"\r\n不是文件夹。\r\n请选择一个文件夹。");
            }
            return;
        }
        case QFileDialog::ExistingFile:
        case QFileDialog::ExistingFiles:
            for (const QString& file : files) {
                const QFileInfo info(file);
                if (info.isDir()) {
                    Enter(info.absoluteFilePath(), true);
                    return;
                }
                if (!info.exists()) {
                    SayUnopenable(file, false);
                    return; // the dialog stays for another choice
                }
            }
            Choose(files);
            return;
        case QFileDialog::AnyFile:
            return;
        }
    }

    // Appended (after a ".") to a saved name that has none.
    void SetDefaultExtension(const QString& extension) { m_extension = extension; }

private:
    QString Typed() const {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return edit ? edit->text() : QString();
    }

    bool Picked() const {
        const auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        return list && list->selectionModel() && list->selectionModel()->hasSelection();
    }

    // The typed text as a path: from the dialog's folder, "~" at home.
    QString TypedPath(const QString& typed) const {
        QString path = typed;
        if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
            path = QDir::homePath() + typed.mid(1);
        }
        return directory().absoluteFilePath(path);
    }

    // What the open and folder dialogs were given: the names picked in the
    // list, else the text typed as one name. Qt reads a typed text holding
    // '"' as a list of quoted names; only a multiple choice can be one, and
    // only when the whole text names nothing.
    QStringList Names() const {
        const QString typed = Typed();
        if (Picked() || typed.isEmpty()) {
            return selectedFiles();
        }
        const QString whole = TypedPath(typed);
        if (fileMode() == QFileDialog::ExistingFiles && typed.contains(QLatin1Char('"')) &&
            !PathExists(FromQString(whole))) {
            return selectedFiles();
        }
        return {whole};
    }

    // The save dialog's choice. A folder picked in the list is gone into;
    // otherwise the name is the text in the name box, whole: quotes, angle
    // brackets and all are part of a name here.
    void TakeSaveName() {
        const QStringList selected = selectedFiles();
        const QString typed = Typed();
        if (Picked() && !selected.isEmpty() && QFileInfo(selected.first()).isDir()) {
            // The box keeps a name typed for the file, not the folder's own.
            Enter(QFileInfo(selected.first()).absoluteFilePath(), QFileInfo(TypedPath(typed)) == QFileInfo(selected.first()));
            return;
        }
        if (typed.isEmpty()) {
            SayText(CWString(u"请输入文件名。"));
            return;
        }
        // A folder typed (a path, "..", "~") is gone into, as in any file dialog.
        const QString asPath = TypedPath(typed);
        if (QFileInfo(asPath).isDir()) {
            Enter(asPath, true);
            return;
        }
        // A typed path saves into its folder under its last part; only the
        // last part is a name, so a '"' on the way is the folder's own.
        QString path = asPath;
        if (typed.contains(QLatin1Char('/'))) {
            const QFileInfo where(asPath);
            if (where.fileName().isEmpty() || !QFileInfo(where.path()).isDir()) {
                SayText(ShownName(FromQString(typed)) + MissingAnswer(true));
                return;
            }
        }
        if (!m_extension.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
            path += QLatin1Char('.') + m_extension;
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            Say(path, u"\r\n是一个文件夹，不能替换。\r\n请换一个文件名。");
        } else if (!PathExists(FromQString(path)) && !FitsFolder(info)) {
            Say(path, u"\r\n文件名太长。\r\n请换一个较短的文件名。");
        } else {
            Choose(QStringList{path}); // an existing one is asked about by the caller
        }
    }

    void SayUnopenable(const QString& path, bool folder) { SayText(UnopenableAnswer(path, folder)); }

    // A choice the dialog cannot take is said, never refused without a word.
    void Say(const QString& path, const char16_t* why) { SayText(ChoiceAnswerText(path, why)); }

    void SayText(const CWString& text) {
        RunMessageBox(this, nullptr, text, FromQString(windowTitle()), MB_OK | MB_ICONWARNING);
    }

    void Enter(const QString& folder, bool clearName) {
        setDirectory(folder);
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit && clearName) {
            edit->clear();
        }
    }

    // A new name longer than its folder's file system takes is not taken,
    // as Qt's own accept does not: counted in bytes of the file-name
    // encoding, as the name is written.
    static bool FitsFolder(const QFileInfo& info) {
        const long longest = pathconf(NativeOf(info.path()).c_str(), _PC_NAME_MAX);
        return longest < 0 || static_cast<long>(NativeOf(info.fileName()).size()) <= longest;
    }

    void Choose(QStringList files) {
        m_chosen = std::move(files);
        QDialog::accept(); // never QFileDialog's: it would look again
    }

    QStringList m_chosen;
    QString m_extension;
};

// The look-in box's "go to folder" warns through Qt's own box (rich text)
// when the folder it names is gone: the program goes there itself and says
// a missing folder through the plain-text box.
void GoToFolderOfLookIn(QFileDialog& dialog, QComboBox& lookIn, int index) {
    // Each entry holds its folder as a URL (Qt's UrlRole).
    const QString path = lookIn.itemData(index, Qt::UserRole + 1).toUrl().toLocalFile();
    if (!path.isEmpty() && !QFileInfo(path).isDir()) {
        RunMessageBox(&dialog, nullptr, ChoiceAnswerText(path, MissingAnswer(true)), FromQString(dialog.windowTitle()),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    dialog.setDirectory(path);
}

void TakeOverLookIn(QFileDialog& dialog) {
    auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (!lookIn) {
        return;
    }
    QObject::disconnect(lookIn, &QComboBox::textActivated, &dialog, nullptr);
    QObject::disconnect(lookIn, &QComboBox::activated, &dialog, nullptr);
    QPointer<QFileDialog> guarded(&dialog);
    QObject::connect(lookIn, &QComboBox::activated, &dialog, [guarded, lookIn](int index) {
        if (guarded) {
            GoToFolderOfLookIn(*guarded, *lookIn, index);
        }
    });
}

} // namespace

std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* parent, const FileDialogOptions& options, FileDialogKind kind) {
    const QString filters = ToQString(FileDialogFilterToQt(options.Filter).View());
    auto dialog = std::make_unique<ProgramFileDialog>(parent, ToQString(ShownName(options.Title).View()),
                                                      StartPath(options), filters);
    // The overwrite question is the program's own (plain text, names as they
    // are); Qt's reads the name as rich text.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    switch (kind) {
    case FileDialogKind::Open:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->SetDefaultExtension(ToQString(options.DefaultExtension.View()));
        break;
    case FileDialogKind::Folder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    const QString selected = SelectedFilter(filters, options.FilterIndex);
    if (!selected.isEmpty()) {
        dialog->selectNameFilter(selected);
    }
    TakeAwayFileActions(*dialog);
    KeepChoiceOn(*dialog);
    TakeOverLookIn(*dialog);
    dialog->installEventFilter(new FileActionsGuard(dialog.get()));
    return dialog;
}

CWString OverwriteQuestion(const CWString& path, const NamedFile& named) {
    const CWString name = ShownName(FromQString(QFileInfo(ToQString(path.View())).fileName()));
    // A save writes through a link into the file it comes to: that file is named.
    if (named.link && named.file) {
        return name + u" 已存在，它是指向另一个文件的链接：\r\n" + ShownName(named.resolved) +
               u"\r\n要替换这个文件吗？";
    }
    return name + u" 已存在。\r\n要替换它吗？";
}

} // namespace detail

namespace detail {

QStringList RunFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const auto* own = dynamic_cast<const ProgramFileDialog*>(&dialog);
    return own ? own->Chosen() : dialog.selectedFiles();
}

} // namespace detail

std::vector<CWString> ShowOpenFileDialog(const CWinControl* owner, const FileDialogOptions& options) {
    if (auto scripted = detail::ScriptedFileDialog(false, options.Title, options.Filter, detail::IsScreenless())) {
        return *scripted;
    }
    const std::unique_ptr<QFileDialog> dialog =
        detail::BuildFileDialog(OwnerWindow(owner), options, detail::FileDialogKind::Open);
    std::vector<CWString> chosen;
    for (const QString& file : detail::RunFileDialog(*dialog)) {
        if (!file.isEmpty()) {
            chosen.push_back(FromQString(file));
        }
    }
    return chosen;
}

CWString ShowSaveFileDialog(const CWinControl* owner, const FileDialogOptions& options, NamedFile* chosen) {
    if (auto scripted = detail::ScriptedFileDialog(true, options.Title, options.Filter, detail::IsScreenless())) {
        const CWString path = scripted->empty() ? CWString() : scripted->front();
        if (chosen && !path.IsEmpty()) {
            *chosen = LookUpName(path); // what a question would have been asked about
            detail::AfterSaveChoice(path);
        }
        return path;
    }
    return detail::RunSaveFileDialog(OwnerWindow(owner), owner, options, chosen);
}

namespace detail {

CWString RunSaveFileDialog(QWidget* parent, const CWinControl* owner, const FileDialogOptions& options,
                           NamedFile* chosen) {
    FileDialogOptions shown = options;
    for (;;) {
        const std::unique_ptr<QFileDialog> dialog = BuildFileDialog(parent, shown, FileDialogKind::Save);
        const QStringList files = detail::RunFileDialog(*dialog);
        if (files.isEmpty() || files.first().isEmpty()) {
            return {};
        }
        const QFileInfo info(files.first());
        const CWString path = FromQString(files.first());
        // Any name taken counts, a link to nothing or to itself too: the
        // save would replace it. The one look-up the question is asked
        // about goes to the save, which writes only while the name holds it.
        const NamedFile named = LookUpName(path);
        if (!options.OverwritePrompt || !named.exists ||
            RunMessageBox(parent, owner, OverwriteQuestion(path, named), CWString::Const(u"确认另存为"),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) {
            if (chosen) {
                *chosen = named;
                AfterSaveChoice(path);
            }
            return path;
        }
        // "否": back to the dialog, where the user was.
        shown.InitialFolder = FromQString(info.absolutePath());
        shown.FileName = FromQString(info.fileName());
        const QStringList filters = dialog->nameFilters();
        shown.FilterIndex = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
    }
}

} // namespace detail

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
    FileDialogOptions options;
    options.Title = title;
    options.InitialFolder = initialFolder;
    const std::unique_ptr<QFileDialog> dialog =
        detail::BuildFileDialog(OwnerWindow(owner), options, detail::FileDialogKind::Folder);
    const QStringList chosen = detail::RunFileDialog(*dialog);
    return chosen.isEmpty() ? CWString() : FromQString(chosen.first());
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
