#pragma once

#include <QWidget>

class QLabel;
class QPainter;

// A short text in a dark rounded box centred over a view, for a fixed time. Each call makes its
// own overlay, so several may stand at once; each removes itself when its time is up. The
// overlay lets touches through to the view below.
class ToastOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultMargin = 20;

    // Shows `text` over `view` and removes the overlay `durationMs` later (through the current
    // Scheduler). Nothing without a view.
    static ToastOverlay *showText(QWidget *view, const QString &text, int margin, int durationMs);

    QString text() const;
    // The dark rounded box of the app's transient overlays (texts, notices, progress), over the
    // whole of `widget` or over `box`. It is opaque: whatever lies under it never shows through
    // the message.
    static void paintBox(QWidget *widget, QPainter &painter);
    static void paintBox(QPainter &painter, const QRectF &box);
    int margin() const { return m_margin; }
    int durationMs() const { return m_durationMs; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToastOverlay(QWidget *view, const QString &text, int margin, int durationMs);
    void place();

    QLabel *m_label;
    int m_margin;
    int m_durationMs;
};
