/*
 * Shows one mobile web page under a bar whose back button dismisses the screen. The page loads
 * once, when the view is built, and the bar is set up again each time the screen appears.
 */
#include "discover/BusinessViewController.h"

#include "account/AccountForm.h"
#include "platform/widgets/FilledView.h"
#include "shell/ClassRegistry.h"

#include <QUrl>

// A static Registration object for this class, created when the program starts.
static const ClassRegistry::Registration<BusinessViewController> registrationBusinessViewController;

BusinessViewController::BusinessViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("商务合作"));
}

QString BusinessViewController::pageAddress() { return AccountForm::mobileWebPage(QStringLiteral("/zorv/open.html")); }

void BusinessViewController::viewDidLoad()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    m_web = WebView::create(root);
    m_web->setGeometry(0, 0, root->width(), root->height() - 64);
    m_web->load(QUrl(pageAddress()));
}

void BusinessViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    AccountForm::setUpBar(this, QStringLiteral("商务合作"), AccountForm::TitleStyle::BlackButton, [this] { back(); });
}

// The bar's back button ends up here; it dismisses with animation.
void BusinessViewController::back() { dismissViewController(true); }
