/*
 * Shows a fixed 160 x 110 overlay centred on a view. It is painted as a box with an account
 * picture and wrapped text, and it lets mouse events pass through. showProblem and showSuccess
 * construct an overlay and call start, which schedules its hiding after DefaultMs. removeAll marks
 * overlays removed so that the scheduled step does nothing. on returns the first direct child
 * overlay that is not marked removed.
 */
#include "account/AccountHud.h"

#include "account/AccountPictures.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Fonts.h"
#include "utils/ToastOverlay.h"

#include <QPainter>
#include <QPointer>

namespace {
constexpr int kBoxWidth = 160;
constexpr int kBoxHeight = 110;

}

AccountHud::AccountHud(QWidget *view, const QString &pictureName, const QString &text)
    : QWidget(view)
    , m_pictureName(pictureName)
    , m_text(text)
    , m_picture(AccountPictures::named(pictureName))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box is centred only at construction. A 400 x 300 view puts it at (120, 95), and a later
    // resize of view does not move it.
    setGeometry((view->width() - kBoxWidth) / 2, (view->height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    raise();
    show();
}

AccountHud *AccountHud::start(std::function<void()> done)
{
    // The scheduled step checks both the QPointer and m_removed. deleteLater keeps the object
    // alive until the event loop runs, so a removed overlay can still be reached here.
    QPointer<AccountHud> self(this);
    Scheduler::current().schedule(DefaultMs, this, [self, done = std::move(done)] {
        if (!self || self->m_removed)
            return;
        self->hide();
        self->deleteLater();
        if (done)
            done();
    });
    return this;
}

AccountHud *AccountHud::showProblem(QWidget *view, const QString &text, std::function<void()> done)
{
    if (!view)
        return nullptr;
    // A null view gives nullptr and runs no `done`; otherwise the overlay is parented to view,
    // which owns it until deleteLater.
    return (new AccountHud(view, QStringLiteral("cuowu.png"), text))->start(std::move(done));
}

AccountHud *AccountHud::showSuccess(QWidget *view, const QString &text, std::function<void()> done)
{
    if (!view)
        return nullptr;
    return (new AccountHud(view, QStringLiteral("zhengque.png"), text))->start(std::move(done));
}

void AccountHud::removeAll(QWidget *view)
{
    if (!view)
        return;
    // Only direct children are searched, which matches the constructor parenting each overlay
    // straight to view.
    for (AccountHud *hud : view->findChildren<AccountHud *>(Qt::FindDirectChildrenOnly)) {
        hud->m_removed = true;
        hud->hide();
        hud->deleteLater();
    }
}

AccountHud *AccountHud::on(QWidget *view)
{
    if (!view)
        return nullptr;
    for (AccountHud *hud : view->findChildren<AccountHud *>(Qt::FindDirectChildrenOnly))
        if (!hud->m_removed)
            return hud;
    return nullptr;
}

void AccountHud::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ToastOverlay::paintBox(this, p);
    if (!m_picture.isNull()) {
        // Dividing by devicePixelRatio gives the size in logical pixels, so an 80 x 80 picture at
        // ratio 2 draws 40 x 40.
        const QSize s = m_picture.size() / m_picture.devicePixelRatio();
        p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, 18), s), m_picture);
    }
    p.setPen(Qt::white);
    p.setFont(Fonts::boldSystem(15));
    // The text starts at y 62, below the picture drawn from y 18, and keeps 8 pixels free at each
    // side.
    p.drawText(QRect(8, 62, width() - 16, height() - 66), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               m_text);
}
