/*
 * Gives a titled screen the left button chosen at construction: createViews styles it and
 * leftAction acts on it. The bar's title follows title() through titleChanged.
 */
#include "shell/TitledScreen.h"

#include "platform/controllers/NavigationController.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Fonts.h"
#include "shell/QHSliderViewController.h"
#include "shell/ShellPictures.h"

TitledScreen::TitledScreen(const QString &title, LeftButton left, QObject *parent)
    : JovNavigationController(parent)
    , m_left(left)
{
    setTitle(title);
    // Keeps the bar's title in step with later setTitle calls; createViews sets the first one.
    connect(this, &ViewController::titleChanged, this, &TitledScreen::setNavTitle);
}

void TitledScreen::createViews()
{
    JovNavigationController::createViews();
    setNavTitle(title());
    setTitleStyle(Fonts::system(18), std::nullopt);
    switch (m_left) {
    case LeftButton::Menu:
        setLeftBtnImage(ShellPictures::named(QStringLiteral("icon_a1")));
        // Marked as not closing, since this button opens the side menu rather than leaving the
        // screen.
        DesktopInput::markClose(leftBtn(), false); // it opens the side menu
        break;
    case LeftButton::Back:
        leftBtn()->setTitle(QStringLiteral("返回"));
        leftBtn()->setTitleColor(QColor(231, 0, 18));
        leftBtn()->setTitleFont(Fonts::system(16));
        DesktopInput::markBack(leftBtn());
        break;
    case LeftButton::None:
        leftBtn()->hide();
        break;
    }
}

void TitledScreen::leftAction()
{
    switch (m_left) {
    case LeftButton::Menu:
        QHSliderViewController::sharedSliderController()->showLeftViewController();
        break;
    case LeftButton::Back:
        // A subclass whose backDismisses returns true closes its presentation. Otherwise the
        // screen pops from its navigation controller, and nothing happens when it has none.
        if (backDismisses())
            dismissViewController(true);
        else if (NavigationController *nav = navigationController())
            nav->popViewControllerAnimated(true);
        break;
    case LeftButton::None:
        break;
    }
}
