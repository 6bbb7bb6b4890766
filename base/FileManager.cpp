/*
 * Asks the desktop file manager, over the D-Bus session bus, to show the given paths selected,
 * unless a test handler takes the call instead. Each path becomes a file URL built from its native
 * bytes and made absolute against the working folder. The call waits up to three seconds.
 */
#include "base/FileManager.h"

#include "base/FileNameCodec.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <string>

#include <unistd.h>

namespace {

// Loaded atomically on each call, so a test may set or clear it from another thread; nullptr means
// the bus is used.
std::atomic<ShowItemsHandler> g_handler{nullptr};

constexpr int kTimeoutMs = 3000;

// A file URL straight from the name's bytes, so names that are not UTF-8
// reach the file manager unchanged.
QString FileUrlOf(const CWString& path) {
    std::string native = PathToNative(path.View());
    if (native.empty() || native.front() != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) {
            native = std::string(cwd) + "/" + native;
        }
    }
    // Slashes stay literal and every other byte outside the unreserved set is escaped, e.g. byte
    // 0xE9 becomes "%E9", so fromLatin1 only ever sees ASCII.
    const QByteArray encoded = QByteArray(native.data(), static_cast<qsizetype>(native.size())).toPercentEncoding("/");
    return QStringLiteral("file://") + QString::fromLatin1(encoded);
}

} // namespace

bool ShowItemsInFileManager(const std::vector<CWString>& paths) {
    if (const ShowItemsHandler handler = g_handler.load()) {
        return handler(paths);
    }
    if (paths.empty()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QStringList urls;
    urls.reserve(static_cast<qsizetype>(paths.size()));
    for (const CWString& path : paths) {
        urls << FileUrlOf(path);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << urls << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    // An error reply or a time-out gives another type, so false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SetShowItemsHandlerForTests(ShowItemsHandler handler) {
    g_handler.store(handler);
}
