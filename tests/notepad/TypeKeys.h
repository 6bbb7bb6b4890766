#pragma once
// Text typed into a widget as the user types it: ASCII through its keys,
// anything else as a key without a name carrying its character, as an input
// method delivers a full-width sign or a Chinese character.

#include <QString>
#include <QTest>
#include <QWidget>

namespace notepad_test {

inline void TypeKeys(QWidget* widget, const char* utf8) {
    for (QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace notepad_test
