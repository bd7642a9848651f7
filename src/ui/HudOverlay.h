#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class Label;

// The transient box screens lay over their view: a spinner while work runs, a text, or a
// picture with a label under it. A timed box removes itself (through the Scheduler); a spinner
// stays until hidden. Touches pass through to the view below.
class HudOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Progress, Text, Picture };
    static constexpr int kMargin = 20;

    // Nothing without a view.
    static HudOverlay *showProgress(QWidget *view);
    // `yOffset` moves the box down from the centre of the view.
    static HudOverlay *showText(QWidget *view, const QString &text, int durationMs, int margin = kMargin,
                                int yOffset = 0);
    static HudOverlay *showPicture(QWidget *view, const QPixmap &picture, const QString &text, int durationMs);
    // Removes every box on the view.
    static void hideAll(QWidget *view);
    static QList<HudOverlay *> overlaysOn(const QWidget *view);

    Mode mode() const { return m_mode; }
    QString text() const;
    QPixmap picture() const { return m_picture; }
    int durationMs() const { return m_durationMs; }
    int margin() const { return m_margin; }
    int yOffset() const { return m_yOffset; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HudOverlay(QWidget *view, Mode mode, const QString &text, const QPixmap &picture, int margin, int yOffset);
    static HudOverlay *timed(HudOverlay *overlay, int durationMs);
    void place();

    Mode m_mode;
    QPixmap m_picture;
    Label *m_label = nullptr;
    ActivityIndicator *m_spinner = nullptr;
    int m_margin;
    int m_yOffset;
    int m_durationMs = 0;
};
