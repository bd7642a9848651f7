#pragma once

#include <QWidget>

class ActivityIndicator;
class Label;
class ScrollView;

// The common part of the pull-to-refresh header and the load-more footer: a strip attached to a
// scroll view with a centred status text and a spinner beside it.
class RefreshControl : public QWidget
{
    Q_OBJECT
public:
    QString text() const;

protected:
    RefreshControl(ScrollView *scrollView, int height);
    // Sizes the strip to the scroll view's width and puts it at `y` (scroll view coordinates).
    void place(int y);
    void showStatus(const QString &text, bool spinning);

    ScrollView *m_scroll;

private:
    Label *m_label;
    ActivityIndicator *m_spinner;
    int m_height;
    bool m_spinning = false;
};
