#pragma once

#include "platform/core/Scheduler.h"

#include <QColor>
#include <QWidget>

// The spinning wheel: twelve spokes, one step every 80 ms through the Scheduler. Hidden while
// stopped unless told otherwise.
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
    int step() const { return m_step; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_diameter;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
    Scheduler::TaskId m_task = 0;
};
