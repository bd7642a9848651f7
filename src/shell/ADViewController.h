#pragma once

#include "platform/core/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The launch screen: the start picture over the slogan strip for 3.1 s, then the main screen is
// built and the picture fades out over it in 2.0 s. Laid over the window again on each return
// to the foreground, when it never builds the main screen.
class ADViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int NoAdvertMs = 3100;
    static constexpr int FadeMs = 2000;

    explicit ADViewController(QObject *parent = nullptr);

    ImageView *pictureView() const { return m_img; }
    ImageView *sloganView() const { return m_imgView; }
    bool isTimerPending() const;

    // The end of the advert: the launch screen builds the main screen, then the picture and the
    // strip fade.
    void ADOver();

protected:
    void viewDidLoad() override;

private:
    QPointer<ImageView> m_img;
    QPointer<ImageView> m_imgView;
    Scheduler::TaskId m_timer = 0;
};
