#pragma once

#include "platform/core/Scheduler.h"

#include <QColor>
#include <QWidget>

// The spinning wheel: twelve spokes, one step every 80 ms through the Scheduler, on a clear
// background. Hidden while stopped unless told otherwise; raised over its siblings when it starts.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Gray, White, WhiteLarge };
    static constexpr int StepMs = 80;

    explicit ActivityIndicator(Style style = Style::Gray, QWidget *parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_task != 0; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor &color);
    Style style() const { return m_style; }
    int step() const { return m_step; }
    // Keeps the indicator's centre on the centre of its parent, now and whenever the parent resizes.
    void centreInParent();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveToParentCentre();

    Style m_style;
    QColor m_color;
    int m_diameter;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
    bool m_centred = false;
    Scheduler::TaskId m_task = 0;
};
