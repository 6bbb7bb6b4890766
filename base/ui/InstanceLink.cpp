#include "base/ui/InstanceLink.h"

#include "base/FileNameCodec.h"
#include "base/ui/CWinControl.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <charconv>
#include <string>

namespace {

constexpr qsizetype kMaxLine = 80;

QString SocketName(const CWString& path) {
    return QFile::decodeName(QByteArray::fromStdString(PathToNative(path.View())));
}

// "message wParam lParam"; false for anything else.
bool ParseLine(const QByteArray& line, unsigned& message, std::uintptr_t& wParam, std::intptr_t& lParam) {
    const char* at = line.constData();
    const char* end = at + line.size();
    const auto next = [&](auto& value) {
        while (at < end && *at == ' ') {
            ++at;
        }
        const auto [ptr, error] = std::from_chars(at, end, value);
        if (error != std::errc() || ptr == at) {
            return false;
        }
        at = ptr;
        return true;
    };
    if (!next(message) || !next(wParam) || !next(lParam)) {
        return false;
    }
    while (at < end && (*at == ' ' || *at == '\r')) {
        ++at;
    }
    return at == end;
}

} // namespace

struct InstanceLinkServer::Impl {
    QLocalServer server;
    int target = 0;
    unsigned message = 0;

    void Accept() {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(*socket); });
            if (socket->bytesAvailable() > 0) {
                Read(*socket);
            }
        }
    }

    void Read(QLocalSocket& socket) {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine(kMaxLine + 1).trimmed();
            unsigned number = 0;
            std::uintptr_t wParam = 0;
            std::intptr_t lParam = 0;
            if (ParseLine(line, number, wParam, lParam) && number == message) {
                PostWindowMessage(target, number, wParam, lParam);
            }
        }
        // A sender that writes a long line without an end is cut off.
        if (socket.bytesAvailable() > kMaxLine) {
            socket.abort();
        }
    }
};

InstanceLinkServer::InstanceLinkServer() : m_impl(std::make_unique<Impl>()) {
    m_impl->server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&m_impl->server, &QLocalServer::newConnection, [impl = m_impl.get()] { impl->Accept(); });
}

InstanceLinkServer::~InstanceLinkServer() {
    Close();
}

bool InstanceLinkServer::Listen(const CWString& socketPath, int targetWindow, unsigned message) {
    Close();
    m_impl->target = targetWindow;
    m_impl->message = message;
    const QString name = SocketName(socketPath);
    // Someone answers there: leave that server alone (a listen with access
    // options would put its socket in place of the other's).
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(name);
    return m_impl->server.listen(name);
}

void InstanceLinkServer::Close() {
    if (m_impl->server.isListening()) {
        m_impl->server.close(); // removes the socket file
    }
}

bool InstanceLinkServer::IsListening() const {
    return m_impl->server.isListening();
}

bool SendInstanceLinkMessage(const CWString& socketPath, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                             int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(SocketName(socketPath));
    if (!socket.waitForConnected(timeoutMilliseconds)) {
        return false;
    }
    const std::string line =
        std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam) + "\n";
    socket.write(line.data(), static_cast<qint64>(line.size()));
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMilliseconds);
    }
    return written;
}
