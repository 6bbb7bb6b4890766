// One Xvfb server and one QApplication (xcb) for the whole test binary.
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<XvfbServer> g_server;

class XvfbEnvironment : public testing::Environment {
public:
    // The server goes first because its constructor sets DISPLAY and QT_QPA_PLATFORM, which the
    // QApplication reads when it is built; a failed assertion returns here, leaving m_app null.
    void SetUp() override {
        g_server = std::make_unique<XvfbServer>();
        ASSERT_TRUE(g_server->IsRunning()) << g_server->Error();
        // Static because QApplication keeps argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "x11_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    // Reverse of SetUp: the application, connected to the server's display, goes before the server
    // stops.
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
        g_server.reset();
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace

// Valid only between SetUp and TearDown, while g_server holds a server.
const XvfbServer& TestXServer() {
    return *g_server;
}
