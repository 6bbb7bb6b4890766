#pragma once
// For the notepad's tests on a real X server: waits for the program's own
// message box while an act runs, records what it showed, and answers it.

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTimer>

#include <functional>
#include <set>
#include <string>

namespace notepad_test {

// What the box showed, and a picture of it.
struct SeenBox {
    std::string text;
    std::set<std::string> buttons;
    std::string defaultButton;
    QImage shot;
};

// Runs `act` while a timer waits for the program's message box, records
// it, and answers it with `answer`.
inline SeenBox AnswerBox(const std::function<void()>& act, const std::function<void(QMessageBox&)>& answer) {
    SeenBox seen;
    QTimer poll;
    bool answered = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (answered || !box || !box->isVisible() || !box->isActiveWindow()) {
            return;
        }
        answered = true;
        seen.text = box->text().remove(QLatin1Char('\r')).toStdString();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons.insert(button->text().toStdString());
        }
        if (box->defaultButton()) {
            seen.defaultButton = box->defaultButton()->text().toStdString();
        }
        seen.shot = QGuiApplication::primaryScreen()->grabWindow(0).copy(box->frameGeometry()).toImage();
        answer(*box);
    });
    poll.start(50);
    act();
    poll.stop();
    return seen;
}

} // namespace notepad_test
