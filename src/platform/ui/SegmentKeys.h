#pragma once

#include <QKeyEvent>

#include <optional>

// The keys of a bar of segments: ← and → choose the segment beside, Home and End the first and the
// last. Says which segment the key chooses in a bar of `count` segments with `selected` chosen:
// `selected` itself when the key leads past an end, nothing when the key (or a modifier held with
// it) is not one of the bar's.
inline std::optional<int> segmentChosenByKey(const QKeyEvent *event, int selected, int count)
{
    int to = selected;
    switch (event->modifiers() ? 0 : event->key()) {
    case Qt::Key_Left: to = selected - 1; break;
    case Qt::Key_Right: to = selected + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return std::nullopt;
    }
    return to < 0 || to >= count ? selected : to;
}
