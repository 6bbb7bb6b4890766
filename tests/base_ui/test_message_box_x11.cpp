// Message boxes as a user meets them on a real X server (run-on-xvfb.sh):
// whatever the session's language, the buttons read the texts the program's
// messages name, and a click on one of them is the answer. Qt's own standard
// buttons (the print and file dialogs use them) speak Chinese too, since the
// application loads Qt's translations at start.
#include "base/ui/Application.h"
#include "base/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// UTF-8, so a failure prints readable texts.
std::vector<std::string> TextsOf(const QList<QAbstractButton*>& buttons) {
    std::vector<std::string> texts;
    for (const QAbstractButton* button : buttons)
        texts.push_back(button->text().toStdString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(MessageBoxOnScreen, ButtonsReadChineseAndAClickOnOneAnswers) {
    ASSERT_EQ(std::string(getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : ""), "xcb")
        << "run through tests/support/run-on-xvfb.sh";
    static int argc = 1;
    static char name[] = "test_message_box_x11";
    static char* argv[] = {name, nullptr};
    rg_ui::CApplication app(argc, argv);

    struct Row {
        unsigned type;
        std::vector<std::string> texts;
        QString click;
        int answer;
    };
    const Row rows[] = {
        {MB_OK | MB_ICONINFORMATION, {"确定"}, "确定", IDOK},
        {MB_OKCANCEL, {"确定", "取消"}, "取消", IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {"是", "否"}, "否", IDNO},
        {MB_YESNOCANCEL, {"是", "否", "取消"}, "是", IDYES},
        {MB_RETRYCANCEL, {"重试", "取消"}, "重试", IDRETRY},
        {MB_ABORTRETRYIGNORE, {"中止", "重试", "忽略"}, "忽略", IDIGNORE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.click.toStdString());
        std::vector<std::string> shown;
        bool clicked = false;
        // Once the box is up, read its buttons and press and release the
        // mouse on the one named.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || clicked)
                return;
            shown = TextsOf(box->buttons());
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == row.click) {
                    clicked = true;
                    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                    return;
                }
            }
            clicked = true;
            box->reject(); // not there: end the box, the texts tell why
        });
        poll.start(20);
        const int answer = rg_ui::ShowMessageBox(nullptr, CWString(u"单击 [取消] 按钮"), CWString(u"信息:"), row.type);
        poll.stop();
        EXPECT_EQ(shown, Sorted(row.texts));
        EXPECT_EQ(answer, row.answer);
    }

    // Qt's own buttons, translated.
    QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(TextsOf(standard.buttons()), Sorted({"确定", "取消", "关闭"}));
}

} // namespace
