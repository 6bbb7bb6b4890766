// A screen reader's listener, as the benches of the notepad's window need
// one: on the AT-SPI bus of the session bus it is started on, it asks for
// text-changed and caret-moved events and reads each as a reader does,
// asking the program for the text an insertion names and for the line the
// caret moved to. Each event, once read, is a line on stdout:
//   ready
//   text-changed insert|delete OFFSET LENGTH CHARACTERS-READ
//   caret OFFSET CHARACTERS-READ
// A call the program does not answer within a minute reads as -1.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <cstdio>

namespace {

constexpr int kCallMs = 60000;
constexpr unsigned kLineStart = 5; // ATSPI_TEXT_BOUNDARY_LINE_START

class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(const QDBusConnection& bus) : m_bus(bus) {}

public slots:
    void TextChanged(const QDBusMessage& event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() < 3) {
            return;
        }
        const QString kind = args[0].toString();
        const int offset = args[1].toInt();
        const int length = args[2].toInt();
        qlonglong read = 0;
        if (kind == QLatin1String("insert")) {
            // The inserted text as the program now has it, and where its caret is.
            const QVariant text = Call(event, "org.a11y.atspi.Text", "GetText", {offset, offset + length});
            read = text.isValid() ? text.toString().size() : -1;
            if (!Property(event, "CaretOffset").isValid()) {
                read = -1;
            }
        } else if (!Property(event, "CharacterCount").isValid()) {
            read = -1;
        }
        std::printf("text-changed %s %d %d %lld\n", qPrintable(kind), offset, length, read);
        std::fflush(stdout);
    }
    void CaretMoved(const QDBusMessage& event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() < 2) {
            return;
        }
        const int offset = args[1].toInt();
        const QVariant line = Call(event, "org.a11y.atspi.Text", "GetTextAtOffset", {offset, kLineStart});
        std::printf("caret %d %lld\n", offset, line.isValid() ? static_cast<qlonglong>(line.toString().size()) : -1LL);
        std::fflush(stdout);
    }

private:
    QVariant Call(const QDBusMessage& event, const char* interface, const char* method, const QList<QVariant>& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(event.service(), event.path(), QLatin1String(interface),
                                                           QLatin1String(method));
        call.setArguments(args);
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return reply.arguments().constFirst();
    }
    QVariant Property(const QDBusMessage& event, const char* name) {
        const QVariant value = Call(event, "org.freedesktop.DBus.Properties", "Get",
                                    {QStringLiteral("org.a11y.atspi.Text"), QLatin1String(name)});
        return value.isValid() ? qvariant_cast<QDBusVariant>(value).variant() : QVariant();
    }

    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, kCallMs);
    if (!address.isValid()) {
        std::fprintf(stderr, "no accessibility bus: %s\n", qPrintable(address.error().message()));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(address.value()));
        return 1;
    }
    Listener listener(bus);
    const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
    if (!bus.connect({}, {}, objectEvents, QStringLiteral("TextChanged"), &listener, SLOT(TextChanged(QDBusMessage))) ||
        !bus.connect({}, {}, objectEvents, QStringLiteral("TextCaretMoved"), &listener,
                     SLOT(CaretMoved(QDBusMessage)))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // The registry tells the programs a listener wants these events: until
    // one does, they send none.
    for (const char* event : {"object:text-changed", "object:text-caret-moved"}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration.setArguments({QString::fromLatin1(event), QStringList(), QString()});
        const QDBusMessage reply = bus.call(registration, QDBus::Block, kCallMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "cannot register %s: %s\n", event, qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "atspi_reader_listener.moc"
