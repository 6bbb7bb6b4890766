#pragma once
// xdotool run to its end. A tool cut short loses the end of what it types or
// does, silently: on a loaded machine a long text takes a while, so the bound
// is generous and a tool that reaches it fails the test by name.

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_support {

inline void RunXdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(120000)) {
        ADD_FAILURE() << "xdotool did not finish: " << arguments.join(QLatin1Char(' ')).toStdString();
        tool.kill();
        tool.waitForFinished(5000);
    }
}

} // namespace test_support
