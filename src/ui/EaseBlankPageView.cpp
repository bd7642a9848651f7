/*
 * Lays an empty-or-error page over a host view. configWithType either takes the page off its host
 * when there is data, or builds the picture and tip label on first use, shows or hides the reload
 * button, and fills both from contentFor. The reload button goes through reloadButtonClicked,
 * which keeps the page while offline and otherwise detaches it and runs the stored block on the
 * main queue. Every configure first clears the stored block, and only the error form sets a new
 * one.
 */
#include "ui/EaseBlankPageView.h"

#include "net/NetRequestUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "ui/UiPictures.h"

#include <QPointer>

EaseBlankPageView::EaseBlankPageView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

std::pair<QString, QString> EaseBlankPageView::contentFor(int kind, bool error)
{
    // The error form wins over any kind.
    if (error)
        return {QStringLiteral("blankpage_image_loadFail"), QStringLiteral("网络貌似出了点差错\n真忧伤呢")};
    switch (kind) {
    case 2: return {QStringLiteral("blankpage_image_Sleep"), QStringLiteral("这里还没有任务\n赶快起来为团队做点贡献吧")};
    case 3: return {QStringLiteral("blankpage_image_Sleep"), QStringLiteral("这里怎么空空的\n发个讨论让它热闹点吧")};
    case 4: return {QStringLiteral("blankpage_image_Hi"), QStringLiteral("这里怎么空空的\n来，赶快去冒个泡吧")};
    case 5: return {QStringLiteral("blankpage_image_Sleep"), QStringLiteral("这里什么项目都没有啊喂\n你怎么还能睡得着")};
    case PageNotShownKind: return {QStringLiteral("blankpage_image_loadFail"), WebView::NoticeText};
    default: break;
    }
    // Every kind other than 2 to 6, including 0, 1 or negatives, gets this default.
    return {QStringLiteral("blankpage_image_Sleep"), QStringLiteral("这里还什么都没有\n赶快起来弄出一点动静吧")};
}

void EaseBlankPageView::configWithType(int kind, bool hasData, bool hasError, ReloadBlock reloadButtonBlock)
{
    // The page leaves its host but is not deleted here.
    if (hasData) {
        hide();
        setParent(nullptr);
        return;
    }
    // Opacity is set back to full before each showing.
    Animator::setOpacity(this, 1.0);
    const int w = width(), h = height();
    // A 250-wide column centred in the page; a width of 375 gives c = 62.
    const int c = (w - 250) / 2;
    if (!m_monkey) {
        m_monkey = new ImageView(this);
        // The picture's top is a fifth of the height left over after 300; a height of 600 gives y
        // = 60.
        m_monkey->setGeometry(c, (h - 300) / 5, 250, 200);
        m_monkey->setContentMode(ImageView::ContentMode::Center);
        m_monkey->show();
        m_tip = new Label(this);
        // The tip overlaps the picture's last 35 points: a picture spanning 60 to 260 puts the tip
        // at 225.
        m_tip->setGeometry(c, m_monkey->y() + m_monkey->height() - 35, 250, 50);
        m_tip->setNumberOfLines(0);
        m_tip->setFont(Fonts::system(17));
        m_tip->setTextColor(QColor(170, 170, 170));
        m_tip->setAlignment(Qt::AlignCenter);
        m_tip->show();
    }
    // Cleared first so that a configure without an error leaves no block to run.
    m_block = nullptr;
    if (hasError) {
        if (!m_reload) {
            m_reload = new Button(this);
            // The button's place below the tip is fixed when it is first made and not moved on
            // later configures.
            m_reload->setGeometry((w - 160) / 2, m_tip->y() + m_tip->height(), 160, 60);
            m_reload->setImage(UiPictures::named(QStringLiteral("blankpage_button_reload")));
            Accessible::setName(m_reload, QStringLiteral("重新加载"));
            KeyFocus::markRefresh(m_reload); // F5 does what the button does
            m_reload->setAdjustsImageWhenHighlighted(true);
            connect(m_reload, &Button::clicked, this, [this] { reloadButtonClicked(m_reload); });
        }
        m_reload->show();
        m_block = std::move(reloadButtonBlock);
    } else if (m_reload) {
        m_reload->hide();
    }
    const auto [picture, text] = contentFor(kind, hasError);
    m_pictureName = picture;
    m_monkey->setImage(UiPictures::named(picture));
    m_tip->setText(text);
}

void EaseBlankPageView::reloadButtonClicked(QAbstractButton *button)
{
    // Hidden first; shown again below if there is still no connection.
    hide();
    if (!NetRequestUtils::isConnectionAvailable()) {
        show(); // still offline: keep the page for another try
        return;
    }
    setParent(nullptr);
    // A copy is posted, so the queued call runs the block from this press even if a later
    // configure replaces m_block.
    ReloadBlock block = m_block;
    // Through QPointer the block gets null if the button is destroyed before the queued call runs.
    QPointer<QAbstractButton> sender(button);
    Dispatch::main([block, sender] {
        if (block)
            block(sender.data());
    }, this); // nothing once the page is gone with its host
}
