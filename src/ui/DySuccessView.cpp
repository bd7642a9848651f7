/*
 * Builds a full-screen notice from three children stacked in creation order: a dimming button over
 * the whole screen, the success picture, and the "我知道了" button raised on top. Both buttons call
 * clickAction, which hides the view, detaches it from its host and queues its deletion.
 */
#include "ui/DySuccessView.h"

#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "ui/UiPictures.h"

DySuccessView::DySuccessView(QWidget *parent)
    : QWidget(parent)
    , m_dim(new Button(this))
    , m_picture(new ImageView(this))
    , m_known(new Button(this))
{
    const QRect bounds = Screen::bounds();
    setGeometry(bounds);
    const int w = bounds.width(), h = bounds.height();

    m_dim->setGeometry(0, 0, w, h);
    m_dim->setBackgroundColor(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f));
    m_dim->setTitleColor(Qt::white);
    connect(m_dim, &Button::clicked, this, &DySuccessView::clickAction);
    KeyFocus::markBackdrop(m_dim); // 知道了 is the keyboard's

    const QPixmap picture = UiPictures::named(QStringLiteral("dySuccess"));
    const int ph = int(picture.deviceIndependentSize().height());
    m_picture->setImage(picture);
    // The picture's bottom edge sits 30 above the screen's, right over the 30-high button; a
    // screen 800 high with a 200-high picture gives y = 570.
    m_picture->setGeometry(0, h - ph - 30, w, ph);
    // Clicks on the picture fall through to the dim button below it, so tapping the picture closes
    // the notice too.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setContentMode(ImageView::ContentMode::Center);
    // The picture is the top of one white sheet across the screen, the button its bottom row.
    m_picture->setBackgroundColor(Qt::white);

    m_known->setGeometry(0, h - 30, w, 30);
    m_known->setTitle(QStringLiteral("我知道了"));
    m_known->setBackgroundColor(Qt::white);
    m_known->setTitleColor(Qt::red);
    m_known->setTitleFont(Fonts::system(15));
    connect(m_known, &Button::clicked, this, &DySuccessView::clickAction);
    m_known->raise();
}

void DySuccessView::clickAction()
{
    hide();
    // Detached at once, but deleted only later from the event loop, so the object is not destroyed
    // inside the button's own clicked signal.
    setParent(nullptr);
    deleteLater();
}
