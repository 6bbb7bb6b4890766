// One QApplication for the whole test binary (the tests run offscreen).
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // A QApplication is made only when none exists yet, so if another one was created first,
        // m_app stays null and TearDown deletes nothing.
        if (!QApplication::instance()) {
            // These are static because QApplication keeps references to argc and argv for as long
            // as it lives.
            static int argc = 1;
            static char name[] = "base_ui_test";
            static char* argv[] = {name, nullptr};
            m_app = new QApplication(argc, argv);
        }
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
