/*
 * A zoomable photo page that loads its picture by address over the placeholder and fades it in.
 * The image view's load signal is the one place the loaded and ended flags are set, so hasPicture
 * and isLoading stay in step with the last load.
 */
#include "viewers/UqPhotoView.h"

#include "platform/widgets/Animator.h"
#include "platform/widgets/ImageView.h"
#include "viewers/UqPhotoPagesFactory.h"


UqPhotoView::UqPhotoView(QWidget *parent)
    : ZoomingImagePage(QPixmap(), parent)
{
    setMaximumZoomScale(MaxZoom);
    // A failed load also ends the wait. isLoading then turns false while hasPicture stays false,
    // and the zoom is refitted to whichever picture now shows.
    connect(imageView(), &ImageView::imageLoaded, this, [this](bool ok) {
        m_loaded = ok;
        m_ended = true;
        refit();
        emit pictureLoaded(ok);
    });
}

QPixmap UqPhotoView::placeholder() { return UqPhotoPagesFactory::picture(QStringLiteral("placeholder")); }

void UqPhotoView::setNames(const QString &address)
{
    m_address = address;
    m_loaded = false;
    m_ended = false;
    Animator::setOpacity(imageView(), 0.0);
    Animator::animate(FadeInMs, imageView(), "opacity", 1.0, {}, Animator::Curve::EaseOut);
    setPictureUrl(address, placeholder());
}

void UqPhotoView::unload()
{
    m_loaded = false;
    m_ended = false;
    imageView()->setImage(placeholder());
    refit();
}

QPixmap UqPhotoView::image() const { return imageView()->image(); }
