#include "base/ui/Application.h"

#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/NativeFont.h"
#include "base/ui/WindowGeometrySource.h"
#include "base/ui/detail/KeyMap.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/WindowBridge.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include <algorithm>

namespace rg_ui {
namespace {

CApplication* g_instance = nullptr;
CApplication::Hooks g_hooks;

using detail::ControlAccess;
using detail::WindowBridge;

// The message pre-translation: keyboard and mouse messages are offered to the
// marked containers from the target window up before the target sees them.
class PreTranslator final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            detail::NoteKeyState(detail::VirtualKeyFromQtKey(key->key(), key->modifiers()),
                                 event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) {
            return false;
        }
        CWinControl* target = ControlAccess::ControlOfWidget(widget);
        WindowBridge* bridge = target ? ControlAccess::Bridge(*target) : nullptr;
        if (!bridge) {
            return false; // not a window of ours: nothing to translate
        }
        WindowMessage message;
        if (!bridge->TranslateInput(widget, event, message, false)) {
            return false;
        }
        if (detail::LayerHooks::RunPreFilter(message) == 0) {
            return true;
        }
        // Handlers may destroy windows on the way: go by handles.
        int handle = target->GetHandle();
        while (CWinControl* control = CWinControl::FromHandle(handle)) {
            CWinControl* parent = control->GetParentControl();
            QWidget* own = ControlAccess::Widget(*control);
            const bool topLevel = !own || own->isWindow();
            handle = parent && !topLevel ? parent->GetHandle() : 0;
            if (control->GetUserData() == kContainerMark &&
                control->SendMessage(kPreTranslateMessage, 0, reinterpret_cast<std::intptr_t>(&message)) ==
                    kContainerMark) {
                return true;
            }
        }
        return false;
    }
};

QPointer<PreTranslator> g_preTranslator;

} // namespace

int detail::LayerHooks::RunPreFilter(const WindowMessage& message) {
    return g_hooks.PreFilter ? g_hooks.PreFilter(message) : 1;
}

void InstallMessagePreTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_preTranslator) {
        return;
    }
    g_preTranslator = new PreTranslator;
    g_preTranslator->setParent(app);
    app->installEventFilter(g_preTranslator);
}

double QueryDisplayScale() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 1.0;
    }
    const double dpi = screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : screen->logicalDotsPerInchY();
    return std::max(1.0, dpi / 96.0);
}

bool InstallQtTranslations() {
    // The program speaks Chinese whatever the session's language: Qt's own
    // buttons and dialogs (print, file, colour) must not switch to English.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("qtbase_zh_CN.qm not found (package qt6-translations-l10n): Qt's dialogs stay English");
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

struct CApplication::Impl {
    std::unique_ptr<QApplication> app;
    CWinForm* mainWindow = nullptr;
    bool running = false;
};

CApplication::CApplication(int& argc, char** argv) : m_impl(std::make_unique<Impl>()) {
    g_instance = this;
    m_impl->app = std::make_unique<QApplication>(argc, argv);
    // The main window's closing ends the run, not the last window's.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    SetScreenDisplayScale(QueryDisplayScale());
    InstallQtTranslations();
    // Windows without a font of their own draw Chinese text in the program's
    // face too, rather than whichever CJK face fontconfig offers first (a
    // second face of the same font file costs start-up time and memory).
    QFont font = QApplication::font();
    font.setFamilies(detail::FontFromText(CWString::Const(kDefaultFontText)).families());
    QApplication::setFont(font);
    InstallMessagePreTranslation();
    InstallWindowGeometrySource();
}

CApplication::~CApplication() {
    g_hooks = Hooks();
    delete g_preTranslator.data();
    m_impl->app.reset();
    g_instance = nullptr;
}

CApplication* CApplication::Instance() noexcept {
    return g_instance;
}

void CApplication::SetHooks(Hooks hooks) {
    g_hooks = std::move(hooks);
}
void CApplication::SetMainWindow(CWinForm* form) noexcept {
    m_impl->mainWindow = form;
}
CWinForm* CApplication::GetMainWindow() const noexcept {
    return m_impl->mainWindow;
}

int CApplication::Run() {
    int code = 0;
    if (m_impl->mainWindow && m_impl->mainWindow->HasWindow()) {
        QMetaObject::Connection idle;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
                if (g_hooks.Idle) {
                    g_hooks.Idle(0);
                }
            });
        }
        m_impl->running = true;
        code = QApplication::exec();
        m_impl->running = false;
        QObject::disconnect(idle);
    }
    if (g_hooks.Exit) {
        g_hooks.Exit();
    }
    return code;
}

// A quit message: handlers that pump stop pumping too.
void CApplication::Quit(int exitCode) {
    PostQuitMessage(exitCode);
}

void CApplication::OnFormWindowDestroyed(CWinForm* form) {
    if (form && form == m_impl->mainWindow && m_impl->running) {
        PostQuitMessage(0);
    }
}

} // namespace rg_ui
