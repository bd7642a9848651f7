#pragma once

#include "platform/core/Scheduler.h"

#include <QColor>
#include <QWidget>

// The spinning wheel shown while something loads: twelve spokes, grey (or white) on a clear
// background, hidden while stopped. Its turning goes through the Scheduler.
class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Gray, White };

    explicit ActivityIndicatorView(Style style = Style::Gray, QWidget *parent = nullptr);
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    Style style() const { return m_style; }

    // Keeps the indicator's centre on the centre of its parent, now and whenever the parent resizes.
    void centreInParent();

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveToParentCentre();

    Style m_style;
    bool m_animating = false;
    bool m_centred = false;
    int m_step = 0;
    Scheduler::TaskId m_task = 0;
};
