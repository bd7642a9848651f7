#include "shell/ADViewController.h"

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanoramaView.h"
#include "platform/widgets/Screen.h"
#include "shell/AdWebRequest.h"
#include "shell/AppDelegate.h"
#include "shell/ShellPictures.h"
#include "shell/ZaravevViewController.h"

namespace {
int pictureHeight(const QPixmap &p) { return qRound(p.deviceIndependentSize().height()); }
}

ADViewController::ADViewController(QObject *parent)
    : ViewController(parent)
{
}

bool ADViewController::isTimerPending() const { return m_timer && Scheduler::current().isPending(m_timer); }

int ADViewController::adtype() const
{
    return m_aditem ? int(TextNumbers::leadingInt(m_aditem->adtype.value_or(QString()))) : 0;
}

QPixmap ADViewController::storedPicture() const { return QPixmap(AdWebRequest::storedPicturePath()); }

void ADViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    Dispatch::network([] { AdWebRequest::sharedManager().getAdInfoAndImageToLocal(); });

    QWidget *v = view();
    fillBackground(v, QColor(237, 237, 237));

    // Decided once: a launch advert that outlives a trip to the background still leads on.
    AppDelegate *delegate = AppDelegate::ShareDelegate();
    m_buildsMainScreen = !delegate || TextNumbers::leadingInt(delegate->backGEnter()) != 1;

    m_button = new Button(v);
    m_button->hide();
    connect(m_button, &Button::clicked, this, &ADViewController::onClick);
    m_aditem = AdWebRequest::storedItem();

    if (!m_aditem)
        showStartPicture();
    else if (adtype() == 1)
        showPanorama();
    else if (adtype() == 0)
        showPicture();
    else
        showUnknownKind();
}

void ADViewController::showStartPicture()
{
    QWidget *v = view();
    const QPixmap slogan = ShellPictures::named(QStringLiteral("Slogan"));
    const int sloganH = pictureHeight(slogan);
    m_img = new ImageView(ShellPictures::named(QStringLiteral("adimage")), v);
    m_img->setGeometry(0, 0, Screen::width(), Screen::height() - sloganH);
    m_imgView = new ImageView(slogan, v);
    m_imgView->setGeometry(0, v->height() - sloganH, v->width(), sloganH);
    m_img->show();
    m_imgView->show();
    // Also on a return to the foreground, where it only fades.
    startTimer(NoAdvertMs);
}

void ADViewController::showPanorama()
{
    QWidget *v = view();
    const int direction = int(TextNumbers::leadingInt(m_aditem->movedirect.value_or(QString())));
    m_panorama = new PanoramaView(v->rect(), storedPicture(), direction, v);
    m_panorama->show();
    m_panorama->start();
    const QPixmap jump = ShellPictures::named(QStringLiteral("jump"));
    m_button->setImage(jump);
    m_button->setGeometry(QRect(QPoint(240, v->y() + 40), jump.deviceIndependentSize().toSize()));
    m_button->show();
    m_button->raise();
}

void ADViewController::showPicture()
{
    QWidget *v = view();
    static const QStringList kTitles{QStringLiteral("iphone4"), QStringLiteral("iphone5"), QStringLiteral("iphone6")};
    if (kTitles.contains(m_aditem->title.value_or(QString()))) {
        const bool aboveStrip = TextNumbers::leadingInt(m_aditem->banner.value_or(QString())) != 0;
        const QPixmap slogan = ShellPictures::named(aboveStrip ? QStringLiteral("Slogan") : QStringLiteral("Slogan02"));
        const int sloganH = pictureHeight(slogan);
        m_img = new ImageView(storedPicture(), v);
        m_img->setGeometry(0, 0, Screen::width(), aboveStrip ? Screen::height() - sloganH : Screen::height());
        m_imgView = new ImageView(slogan, v);
        m_imgView->setGeometry(0, v->height() - sloganH, v->width(), sloganH);
        m_img->show();
        m_imgView->show();
    }
    // Only a web page is a link to view; the record comes from the server.
    if (WebAddress::isOpenable(m_aditem->webUrl.value_or(QString()))) {
        const QPixmap chakan = ShellPictures::named(QStringLiteral("chakan"));
        m_button->setImage(chakan);
        m_button->setGeometry(QRect(QPoint(Screen::width() - 88, v->y() + 40), chakan.deviceIndependentSize().toSize()));
        m_fullButton = new Button(v);
        m_fullButton->setGeometry(v->rect()); // clear: a tap anywhere on the picture
        connect(m_fullButton, &Button::clicked, this, &ADViewController::onClick);
        m_fullButton->show();
        m_button->show();
        m_button->raise();
    }
    if (m_buildsMainScreen)
        startTimer(PictureAdvertMs);
}

void ADViewController::showUnknownKind()
{
    // A kind this build does not know: its picture, then on like the start picture rather than
    // holding the reader here for good.
    m_img = new ImageView(storedPicture(), view());
    m_img->setGeometry(Screen::bounds());
    m_img->show();
    startTimer(NoAdvertMs);
}

void ADViewController::startTimer(int ms)
{
    m_timer = Scheduler::current().schedule(ms, this, [this] { ADOver(); });
}

void ADViewController::buildMainScreen()
{
    if (!m_buildsMainScreen)
        return;
    if (AppDelegate *delegate = AppDelegate::ShareDelegate())
        delegate->setupMainviewController();
}

void ADViewController::onClick()
{
    AppDelegate *delegate = AppDelegate::ShareDelegate();
    if (adtype() == 1) {
        buildMainScreen();
        return;
    }
    // The advert's link comes with the advert record: anything but a web page opens nothing.
    if (adtype() != 0 || !m_aditem || !WebAddress::isOpenable(m_aditem->webUrl.value_or(QString())))
        return;
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    auto *page = new ZaravevViewController;
    page->pushtype = QStringLiteral("2");
    page->urllink = m_aditem->webUrl.value_or(QString());
    auto *nav = new NavigationController(page);
    nav->setNavigationBarHidden(true);
    if (delegate)
        delegate->setNavController(nav);
    // The page goes over the main screen, which replaces this advert as the window's root: shown
    // from the advert it would leave with it.
    QPointer<ADViewController> self(this);
    buildMainScreen();
    AppWindow *window = delegate ? delegate->getWindow() : AppWindow::existing();
    ViewController *root = window ? window->rootViewController() : nullptr;
    ViewController *presenter = root && root != self.data() ? root : self.data();
    if (!presenter) {
        nav->deleteLater();
        return;
    }
    while (presenter->presentedViewController())
        presenter = presenter->presentedViewController();
    presenter->presentViewController(nav, true);
}

void ADViewController::ADOver()
{
    m_timer = 0;
    AppDelegate *delegate = AppDelegate::ShareDelegate();
    const bool built = delegate && m_buildsMainScreen;
    if (built) {
        delegate->setupMainviewController();
        if (isViewLoaded())
            view()->hide();
        // A return to the foreground laid the launch picture over the window again: the fade
        // would run unseen under it and what is left of it would show once it goes, so the
        // picture and the strip leave with this screen at once.
        ADViewController *cover = delegate->adView();
        const bool covered = cover && cover != this && cover->isViewLoaded() && cover->view()->isVisible();
        if (covered) {
            delete m_img.data();
            delete m_imgView.data();
            return;
        }
        // This screen leaves the window with the old root; the picture and the strip stay on top
        // of the main screen for their fade, letting touches through to it.
        if (AppWindow *window = delegate->getWindow()) {
            for (QWidget *w : {static_cast<QWidget *>(m_img.data()), static_cast<QWidget *>(m_imgView.data())}) {
                if (!w)
                    continue;
                const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
                w->setParent(window);
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
                w->move(at);
                w->show();
                w->raise();
            }
        }
    }
    std::vector<Animator::Change> fade;
    for (ImageView *w : {m_img.data(), m_imgView.data()})
        if (w)
            fade.push_back({w, "opacity", 0.0});
    Animator::animate(FadeMs, std::move(fade),
                      [img = m_img, strip = m_imgView, built](bool) {
                          if (!built)
                              return;
                          delete img.data();
                          delete strip.data();
                      },
                      Animator::Curve::EaseInOut);
}
