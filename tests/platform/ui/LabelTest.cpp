// A one-line label that is asked to elide ends a text too long for it in "…".
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelElision, ALongOneLineTextEndsInAnEllipsisAShortOneIsWhole)
{
    Label label;
    label.resize(100, 22);
    const QString longText = QStringLiteral("汐城新区三条公交线路今日起调整运营时间");
    label.setText(longText);
    EXPECT_EQ(label.shownText(), longText); // eliding is asked for
    label.setElideMode(Qt::ElideRight);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.text(), longText);
    label.setText(QStringLiteral("公交"));
    EXPECT_EQ(label.shownText(), QStringLiteral("公交"));
}

} // namespace
