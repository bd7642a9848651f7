#pragma once

#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "ui/BaseViewController.h"

#include <QPointer>

#include <optional>

// A plain screen (not a navigation controller) that draws its own navigation bar at its top:
// a 64-point bar in RGB 249 with an optional background picture, a centred title, a left and a
// right button and a bottom hairline. Derived screens set the title and button pictures and
// override leftAction() / rightAction().
class JovNavigationController : public BaseViewController
{
    Q_OBJECT
public:
    using BaseViewController::BaseViewController;

    // Kept, so a title set before the view exists shows once it does.
    void setNavTitle(const QString &title);
    QString navTitle() const { return _title; }
    // A missing argument keeps that attribute.
    void setTitleStyle(std::optional<QFont> font, std::optional<QColor> color);
    void setLeftBtnImage(const QPixmap &image, Button::State state = Button::Normal);
    void setRightBtnImage(const QPixmap &image, Button::State state = Button::Normal);
    void setRightBtnTitle(const QString &title, const QColor &color, Button::State state = Button::Normal);
    void setNavHidden(bool hidden);
    bool navigationHidden() const { return _navigationHidden; }
    // Adds `view` over the bar; the bar stays.
    void setNavigationView(QWidget *view);
    QWidget *navigationView() const { return _navigationView; }
    void setNavigatonBgImage(const QPixmap &image);

    Label *titleLabel() const { return _titleLabel; }
    Button *leftBtn() const { return _leftBtn; }
    Button *rightBtn() const { return _rightBtn; }
    static int barHeight();

public slots:
    virtual void leftAction() {}
    virtual void rightAction() {}

protected:
    void createViews() override;
    void createEvents() override;
    void destroyEvents() override;
    void destroyViews() override;
    void viewDidLoad() override;

private:
    QPointer<Label> _titleLabel;
    QString _title;
    QPointer<QWidget> _navigationView;
    QPointer<ImageView> _bgImageView;
    QPointer<Button> _leftBtn;
    QPointer<Button> _rightBtn;
    bool _navigationHidden = false;
};
