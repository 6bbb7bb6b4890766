// Measuring before the application exists (no fonts yet) must not leave a
// zero extent in the cache for the rest of the run.
#include "base/ui/CDrawSurface.h"
#include "controls/TextMeasure.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(MeasureBeforeApplication, ZeroExtentIsNotCached) {
    ASSERT_EQ(QApplication::instance(), nullptr);
    CDrawSurface painter;
    CWString key(u"Noto Sans, 10, 0, 0, 0, 0, 0");
    painter.SetFontText(key);
    EXPECT_EQ(MeasureTextWidth(painter, CWString(u"abc"), key), 0);
    EXPECT_EQ(MeasureTextHeight(painter, CWString(u"abc"), key), 0);

    int argc = 1;
    char name[] = "measure_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    painter.SetFontText(key);
    EXPECT_GT(MeasureTextWidth(painter, CWString(u"abc"), key), 0);
    EXPECT_GT(MeasureTextHeight(painter, CWString(u"abc"), key), 0);
}
