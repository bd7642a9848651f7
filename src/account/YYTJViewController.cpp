/*
 * Shows a web view over the controller's view, less a 64-pixel strip at the bottom, and loads
 * urllink into it when WebAddress::isOpenable accepts it. urllink is read only in viewDidLoad, so
 * it must be set before the view loads.
 */
#include "account/YYTJViewController.h"

#include "account/AccountForm.h"
#include "platform/core/WebAddress.h"
#include "platform/pageengine/WebView.h"
#include "shell/ClassRegistry.h"

#include <QUrl>

static const ClassRegistry::Registration<YYTJViewController> registrationYYTJViewController;

YYTJViewController::YYTJViewController(QObject *parent) : ViewController(parent) {}

void YYTJViewController::viewDidLoad()
{
    QWidget *v = view();
    m_web = WebView::create(v);
    m_web->setGeometry(0, 0, v->width(), v->height() - 64);
    m_web->show();
    loadExamplePage(m_web, urllink);
}

void YYTJViewController::viewWillAppear(bool)
{
    AccountForm::setUpBar(this, title(), AccountForm::TitleStyle::Red, [this] { BackHome(); });
}

void YYTJViewController::loadExamplePage(WebView *web, const QString &address)
{
    if (web && WebAddress::isOpenable(address))
        web->load(QUrl(address));
}

void YYTJViewController::BackHome()
{
    // m_web is a QPointer, so a view that was already deleted is skipped and the dismissal still
    // runs.
    if (m_web) {
        m_web->loadHtml(QString());
        m_web->setDelegate(nullptr);
        m_web->hide();
        m_web->deleteLater();
    }
    dismissViewController(true);
}
