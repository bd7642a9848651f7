/*
 * Shows the group's about page in a web view that covers the whole view except its bottom 64
 * points. Each time the screen is about to show, it sets up the bar, whose button dismisses the
 * presented screen.
 */
#include "account/ZorvSZAboutUs.h"

#include "account/AccountForm.h"
#include "platform/pageengine/WebView.h"
#include "shell/ClassRegistry.h"

#include <QUrl>

static const ClassRegistry::Registration<ZorvSZAboutUs> registrationZorvSZAboutUs;

ZorvSZAboutUs::ZorvSZAboutUs(QObject *parent) : ViewController(parent) { setTitle(QStringLiteral("关于我们")); }

void ZorvSZAboutUs::viewDidLoad()
{
    QWidget *v = view();
    m_web = WebView::create(v);
    m_web->setGeometry(0, 0, v->width(), v->height() - 64);
    m_web->show();
    m_web->load(QUrl(AccountForm::mobileWebPage(QStringLiteral("/zorv/about.html"))));
}

void ZorvSZAboutUs::viewWillAppear(bool)
{
    AccountForm::setUpBar(this, QStringLiteral("关于我们"), AccountForm::TitleStyle::BlackButton, [this] { Back(); });
}

void ZorvSZAboutUs::Back() { dismissViewController(true); }
