#include "viewers/UqPhotoView.h"

#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "viewers/UqPhotoPagesFactory.h"

#include <QPointer>

UqPhotoView::UqPhotoView(QWidget *parent)
    : ZoomingImagePage(QPixmap(), parent)
{
    setMaximumZoomScale(MaxZoom);
    connect(imageView(), &ImageView::imageLoaded, this, [this](bool ok) {
        m_loaded = ok;
        refit();
        emit pictureLoaded(ok);
    });
}

QPixmap UqPhotoView::placeholder() { return UqPhotoPagesFactory::picture(QStringLiteral("placeholder")); }

void UqPhotoView::setNames(const QString &address)
{
    m_address = address;
    m_loaded = false;
    Animator::setOpacity(imageView(), 0.0);
    // Faded in, the picture drops its opacity effect: an effect left on it keeps drawing the
    // picture where it stood while the viewer slid in, beside where it is laid out.
    QPointer<ImageView> faded(imageView());
    Animator::animate(FadeInMs, imageView(), "opacity", 1.0, [faded](bool finished) {
        if (finished && faded)
            faded->setGraphicsEffect(nullptr);
    }, Animator::Curve::EaseOut);
    setPictureUrl(address, placeholder());
}

void UqPhotoView::unload()
{
    m_loaded = false;
    imageView()->setImage(placeholder());
    refit();
}

QPixmap UqPhotoView::image() const { return imageView()->image(); }
