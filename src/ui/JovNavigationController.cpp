/*
 * A base screen that builds its own navigation bar as child widgets of its view in createViews.
 * createEvents connects the two buttons to the virtual leftAction and rightAction, and
 * destroyEvents and destroyViews undo that. The title lives in _title, so it can be set before the
 * widgets exist and is applied in viewDidLoad. Setters that dereference a bar widget without a
 * null check call view() first. setNavHidden records its flag so createViews can apply it later.
 */
#include "ui/JovNavigationController.h"

#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "ui/JovFoundationCommon.h"

#include <QPainter>

namespace {
// The bar: its background colour with the half-point hairline along its bottom edge on top.
class NavBarView : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Paints only the background; the hairline is a separate child drawn above it.
        p.fillRect(rect(), QColor(249, 249, 249));
    }
};

class Hairline : public QWidget
{
public:
    // Lets clicks pass through the line, which is added after the buttons and so lies above them.
    explicit Hairline(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The widget is one pixel high, so this row is its whole area.
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(239, 239, 239));
    }
};
}

// isIOS7 always answers true, so this is always 64.
int JovNavigationController::barHeight() { return JovFoundationCommon::isIOS7() ? 64 : 44; }

void JovNavigationController::createViews()
{
    BaseViewController::createViews();
    QWidget *v = view();
    const int barH = barHeight();
    const int w = v->width();

    _navigationView = new NavBarView(v);
    _navigationView->setGeometry(0, 0, w, barH);

    _bgImageView = new ImageView(_navigationView);
    _bgImageView->setGeometry(0, 0, w, barH);

    _titleLabel = new Label(_navigationView);
    // With a 64 bar the title spans y 24 to 58.
    _titleLabel->setGeometry(0, barH - 40, w, 34);
    _titleLabel->setTextColor(Qt::black);
    _titleLabel->setAlignment(Qt::AlignCenter);

    _leftBtn = new Button(_navigationView);
    _leftBtn->setObjectName(QStringLiteral("leftButton"));
    Accessible::setName(_leftBtn, QStringLiteral("返回")); // the bar's left button goes back unless a screen says otherwise
    DesktopInput::markClose(_leftBtn);
    // Sits at (5, 20) in a 64 bar; the right button sits 5 lower, at y 25.
    _leftBtn->setGeometry(5, barH - 44, 44, 34);

    _rightBtn = new Button(_navigationView);
    // w - 49 mirrors the left margin of 5 for a 44-wide button.
    _rightBtn->setGeometry(w - 49, _leftBtn->y() + 5, 44, 34);
    // Both are 34 high until a picture is set: their areas make up the finger's 44.
    HitArea::extend(_leftBtn);
    HitArea::extend(_rightBtn);

    auto *line = new Hairline(_navigationView);
    // Along the bar's last pixel row.
    line->setGeometry(0, barH - 1, w, 1);

    _navigationView->show();
    fillBackground(v, QColor(204, 204, 204));
    // Applies any hidden state set before the views existed.
    setNavHidden(_navigationHidden);
}

void JovNavigationController::createEvents()
{
    BaseViewController::createEvents();
    connect(_rightBtn, &Button::clicked, this, &JovNavigationController::rightAction);
    connect(_leftBtn, &Button::clicked, this, &JovNavigationController::leftAction);
}

void JovNavigationController::destroyEvents()
{
    BaseViewController::destroyEvents();
    if (_rightBtn)
        disconnect(_rightBtn, &Button::clicked, this, nullptr);
    if (_leftBtn)
        disconnect(_leftBtn, &Button::clicked, this, nullptr);
}

void JovNavigationController::destroyViews()
{
    BaseViewController::destroyViews();
    // Deleting through data() does nothing for widgets already gone. The title label and hairline
    // go with the bar as its children.
    delete _rightBtn.data();
    delete _leftBtn.data();
    delete _bgImageView.data();
    delete _navigationView.data();
}

void JovNavigationController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    if (_titleLabel)
        _titleLabel->setText(_title);
}

void JovNavigationController::setNavTitle(const QString &title)
{
    // Titles often come from a reply: the bar holds what it may show.
    _title = ShownText::bounded(title);
    // Stored as a property under the name "qiyuBarTitle".
    setProperty("qiyuBarTitle", _title); // what a screen reader says as the screen opens
    if (_titleLabel)
        _titleLabel->setText(_title);
}

void JovNavigationController::setTitleStyle(std::optional<QFont> font, std::optional<QColor> color)
{
    view();
    if (font)
        _titleLabel->setFont(*font);
    if (color)
        _titleLabel->setTextColor(*color);
}

void JovNavigationController::setLeftBtnImage(const QPixmap &image, Button::State state)
{
    view();
    _leftBtn->setImage(image, state);
    // A picture makes the button a full 44 x 44 at (0, 20), so the bar's 64 holds it below the top
    // 20.
    _leftBtn->setGeometry(0, 20, 44, 44);
    _leftBtn->setContentVerticalAlignment(Button::VerticalAlignment::Center);
}

void JovNavigationController::setRightBtnImage(const QPixmap &image, Button::State state)
{
    view();
    _rightBtn->setImage(image, state);
    // Flush with the bar's right edge.
    _rightBtn->setGeometry(_navigationView->width() - 44, 20, 44, 44);
    _rightBtn->setContentVerticalAlignment(Button::VerticalAlignment::Center);
}

void JovNavigationController::setRightBtnTitle(const QString &title, const QColor &color, Button::State state)
{
    view();
    _rightBtn->setTitle(title, state);
    _rightBtn->setTitleColor(color, state);
}

void JovNavigationController::setNavHidden(bool hidden)
{
    _navigationHidden = hidden;
    // The buttons are children of the bar, but setting them too keeps their own hidden flags in
    // step; null pointers before createViews are skipped.
    for (QWidget *w : {static_cast<QWidget *>(_navigationView.data()), static_cast<QWidget *>(_leftBtn.data()),
                       static_cast<QWidget *>(_rightBtn.data())})
        if (w)
            w->setHidden(hidden);
}

void JovNavigationController::setNavigationView(QWidget *navView)
{
    view();
    if (!navView)
        return;
    // Reparented into the bar, so it is deleted together with the bar in destroyViews.
    navView->setParent(_navigationView);
    navView->raise();
    navView->show();
}

void JovNavigationController::setNavigatonBgImage(const QPixmap &image)
{
    view();
    _bgImageView->setImage(image);
}
