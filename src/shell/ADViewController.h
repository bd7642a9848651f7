#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanoramaView.h"
#include "shell/AdItem.h"

#include <QPointer>

#include <optional>

// The launch advert. It starts the fetch of the next advert and shows the one stored by an
// earlier run: without one the start picture over the slogan strip for 3.1 s; a picture advert
// for 4.1 s, with a view button and a tap anywhere opening its link when it has one; a
// panorama until its skip button. Leaving builds the main screen and fades the picture out over
// it in 2.0 s. Laid over the window again on each return to the foreground, when it never
// builds the main screen.
class ADViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int NoAdvertMs = 3100;
    static constexpr int PictureAdvertMs = 4100;
    static constexpr int FadeMs = 2000;

    explicit ADViewController(QObject *parent = nullptr);

    ImageView *pictureView() const { return m_img; }
    ImageView *sloganView() const { return m_imgView; }
    // The skip button of a panorama or the view button of a picture with a link.
    Button *button() const { return m_button; }
    Button *fullViewButton() const { return m_fullButton; }
    PanoramaView *panoramaView() const { return m_panorama; }
    const std::optional<AdItem> &aditem() const { return m_aditem; }
    bool isTimerPending() const;

    // The end of the advert: the launch screen builds the main screen, then the picture and the
    // strip fade.
    void ADOver();
    // The buttons: a picture's link opens in the web page screen; a panorama's skip button
    // goes to the main screen.
    void onClick();

protected:
    void viewDidLoad() override;

private:
    void showStartPicture();
    void showPanorama();
    void showPicture();
    void showUnknownKind();
    void startTimer(int ms);
    void buildMainScreen();
    QPixmap storedPicture() const;
    int adtype() const;

    std::optional<AdItem> m_aditem;
    QPointer<ImageView> m_img;
    QPointer<ImageView> m_imgView;
    QPointer<Button> m_button;
    QPointer<Button> m_fullButton;
    QPointer<PanoramaView> m_panorama;
    Scheduler::TaskId m_timer = 0;
    // The launch advert builds the main screen; one laid over the window on a return does not.
    bool m_buildsMainScreen = true;
};
