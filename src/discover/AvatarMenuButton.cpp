/*
 * Shows either the default person picture as the button's own image or, when signed in, a round
 * avatar view laid over the button with a thin grey ring. The avatar loads from the stored `photo`
 * address. refresh() switches between the two by showing or hiding the avatar view and clearing or
 * restoring the button image. showsAvatar reads that visibility back.
 */
#include "discover/AvatarMenuButton.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "discover/DiscoverPictures.h"
#include "net/SignInState.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"

#include <QPainter>

namespace {

// The 1-point ring in (233, 233, 233) around the avatar.
class AvatarRing : public QWidget
{
public:
    // Lets clicks pass through to the button underneath.
    explicit AvatarRing(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(233, 233, 233), 1));
        // Inset by half a pixel so the 1-wide pen falls wholly inside the widget.
        g.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}

AvatarMenuButton::AvatarMenuButton(QWidget *parent) : Button(parent)
{
    const QPixmap icon = DiscoverPictures::named(QStringLiteral("left_user_icon"));
    setImage(icon);
    // A person (the reader's avatar once signed in) that opens the side menu, whose head is the
    // reader's own corner.
    Accessible::setName(this, QStringLiteral("我的"));
    Accessible::setDescription(this, QStringLiteral("打开菜单"));
    resize(Images::pointSize(icon).expandedTo(QSize(27, 27)));
    m_avatar = new ImageView(this);
    m_avatar->setGeometry(rect());
    m_avatar->setContentMode(ImageView::ContentMode::AspectFill);
    // Half of 27, the smallest side the button gets, to make a circle.
    m_avatar->setCornerRadius(13.5);
    m_avatar->setClipsToBounds(true);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->hide();
    auto *ring = new AvatarRing(m_avatar);
    ring->setGeometry(m_avatar->rect());
    HitArea::extend(this); // the picture is smaller than a finger
}

void AvatarMenuButton::refresh()
{
    if (SignInState::isSignedIn()) {
        m_url = Preferences::instance().string(QStringLiteral("photo"));
        m_avatar->setImageUrl(m_url, DiscoverPictures::named(QStringLiteral("left_user_icon")));
        m_avatar->show();
        // Cleared so the default picture does not show behind the avatar.
        setImage(QPixmap());
    } else {
        m_url.clear();
        m_avatar->hide();
        setImage(DiscoverPictures::named(QStringLiteral("left_user_icon")));
    }
}

bool AvatarMenuButton::showsAvatar() const { return !m_avatar->isHidden(); }
