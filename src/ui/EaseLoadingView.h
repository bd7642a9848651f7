#pragma once

#include <QWidget>

class ImageView;

// The animated loading indicator: a ring that turns half a turn every 0.4 s while the picture
// in it fades 1 -> 0.5 -> 0 -> 0.5 -> 1. The angle, opacity and step are shared by every
// indicator of the process. Once stopped it leaves its host at the end of the running step.
class EaseLoadingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StepMs = 400;

    explicit EaseLoadingView(const QRect &frame, QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    // One step of the animation.
    void loadingAnimation();
    bool isLoading() const { return m_loading; }
    ImageView *loopView() const { return m_loop; }
    ImageView *monkeyView() const { return m_monkey; }

    // The process-wide animation values.
    static qreal sharedAngle();
    static qreal sharedOpacity();
    static void resetShared();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_loop;
    ImageView *m_monkey;
    bool m_loading = false;
};
