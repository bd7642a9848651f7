// One reading order for Tab and the screen reader: the controls of a screen are met by Tab in the
// order a screen reader reads them, however they were made and stacked, and both follow a control
// that moves, comes or goes.
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "support/UiTest.h"

#include <QAccessible>

namespace {

class OneOrder : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Accessible::install();
        window = activeWindow();
        surface = new QWidget(window);
        surface->setGeometry(window->rect());
        fillBackground(surface, Qt::white);
        surface->show();
    }
    Button *button(const QString &name, QRect frame)
    {
        auto *b = new Button(surface);
        b->setObjectName(name);
        b->setTitle(name);
        b->setBackgroundColor(QColor(220, 220, 220));
        b->setGeometry(frame);
        b->show();
        return b;
    }
    QStringList tabOrder() const
    {
        QStringList names;
        for (QWidget *w : KeyFocus::chain(surface))
            names << w->objectName();
        return names;
    }
    QStringList readOrder() const
    {
        QStringList names;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(surface);
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface *child = iface->child(i); child && !child->state().invisible)
                names << child->text(QAccessible::Name);
        return names;
    }
    AppWindow *window = nullptr;
    QWidget *surface = nullptr;
};

struct Layout
{
    const char *label;
    QList<std::pair<const char *, QRect>> made; // in the order they are made
    QStringList order;
    // Then one moves.
    const char *moved;
    QRect to;
    QStringList after;
};

const Layout layouts[] = {
    {"a bar made right to left, one lower than the others",
     {{"分享", {280, 28, 30, 28}}, {"字号", {240, 32, 30, 22}}, {"返回", {5, 25, 40, 30}}},
     {"返回", "字号", "分享"},
     "返回", {300, 26, 20, 30},
     {"字号", "分享", "返回"}},
    {"lines from the top, a line of two half overlapping",
     {{"丁", {200, 150, 100, 40}}, {"丙", {10, 160, 100, 40}}, {"乙", {200, 105, 100, 30}}, {"甲", {10, 100, 100, 40}}},
     {"甲", "乙", "丙", "丁"},
     "甲", {10, 300, 100, 40},
     {"乙", "丙", "丁", "甲"}},
};

class OneOrderFor : public OneOrder, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(OneOrderFor, TabAndTheScreenReaderMeetTheControlsInOneOrder)
{
    const Layout &l = GetParam();
    QHash<QString, Button *> made;
    for (const auto &[name, frame] : l.made)
        made.insert(QString::fromUtf8(name), button(QString::fromUtf8(name), frame));
    EXPECT_EQ(tabOrder(), l.order);
    EXPECT_EQ(readOrder(), l.order);
    // Asked again and again, the same (kept); then one control moves, and both follow it.
    EXPECT_EQ(tabOrder(), l.order);
    made.value(QString::fromUtf8(l.moved))->setGeometry(l.to);
    EXPECT_EQ(tabOrder(), l.after);
    EXPECT_EQ(readOrder(), l.after);
    // One goes, one comes.
    delete made.value(l.after.first());
    QStringList rest = l.after.mid(1);
    EXPECT_EQ(tabOrder(), rest);
    EXPECT_EQ(readOrder(), rest);
    button(QStringLiteral("新"), QRect(0, 0, 40, 20));
    EXPECT_EQ(tabOrder(), QStringList{QStringLiteral("新")} + rest);
    EXPECT_EQ(readOrder(), QStringList{QStringLiteral("新")} + rest);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OneOrderFor, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &info) { return "Layout" + std::to_string(info.index); });

}
