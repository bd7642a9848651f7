#pragma once

#include "platform/desktop/Accessible.h"

#include <QKeyEvent>
#include <QStringList>

#include <functional>

// The keys of a bar of segments: ← and → choose the segment beside, Home and End the first and the
// last, as a tap on it does. In a bar of `count` segments with `selected` chosen, calls `choose`
// with the segment the key leads to when that is another one (at an end nothing changes); false
// when the key (or a modifier held with it) is not one of the bar's.
inline bool chooseSegmentByKey(const QKeyEvent *event, int selected, int count, const std::function<void(int)> &choose)
{
    int to = selected;
    switch (event->modifiers() ? 0 : event->key()) {
    case Qt::Key_Left: to = selected - 1; break;
    case Qt::Key_Right: to = selected + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return false;
    }
    if (to >= 0 && to < count && to != selected)
        choose(to);
    return true;
}

// What a screen reader hears of such a bar, one stop of the keyboard: the chosen segment by its
// title, and which of how many it is ("第 1 个，共 2 个：直播、聊天"); the new title as the
// choice changes. Called whenever the choice is made.
inline void nameSegments(QWidget *bar, const QStringList &titles, int selected)
{
    QStringList words;
    for (const QString &title : titles)
        words << title.simplified(); // the bar pads its titles with spaces
    Accessible::setRole(bar, QAccessible::PageTab);
    Accessible::setName(bar, words.value(selected));
    Accessible::setDescription(bar, QStringLiteral("第 %1 个，共 %2 个：%3")
                                        .arg(selected + 1)
                                        .arg(words.size())
                                        .arg(words.join(QStringLiteral("、"))));
}
