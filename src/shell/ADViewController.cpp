#include "shell/ADViewController.h"

#include "platform/ui/Animator.h"
#include "platform/ui/AppWindow.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellPictures.h"

ADViewController::ADViewController(QObject *parent)
    : ViewController(parent)
{
}

bool ADViewController::isTimerPending() const { return m_timer && Scheduler::current().isPending(m_timer); }

void ADViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, QColor(237, 237, 237));
    v->setPalette(p);

    const QPixmap slogan = ShellPictures::named(QStringLiteral("Slogan"));
    const int sloganH = qRound(slogan.deviceIndependentSize().height());
    m_img = new ImageView(ShellPictures::named(QStringLiteral("adimage")), v);
    m_img->setGeometry(0, 0, Screen::width(), Screen::height() - sloganH);
    m_imgView = new ImageView(slogan, v);
    m_imgView->setGeometry(0, v->height() - sloganH, v->width(), sloganH);
    m_img->show();
    m_imgView->show();
    m_timer = Scheduler::current().schedule(NoAdvertMs, this, [this] { ADOver(); });
}

void ADViewController::ADOver()
{
    m_timer = 0;
    AppDelegate *delegate = AppDelegate::ShareDelegate();
    // The launch screen always ends in the main screen, also when the app went to the background
    // and back meanwhile; the screen laid over the window on a return never builds it.
    const bool built = delegate && delegate->getWindow() && delegate->getWindow()->rootViewController() == this;
    if (built) {
        delegate->setupMainviewController();
        if (isViewLoaded())
            view()->hide();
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
