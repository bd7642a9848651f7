/*
 * Runs the board's submission screen: a grey bar with back, submit and a drop-down of the three
 * kinds, over three stacked forms of which only the one for m_type shows. The drop-down calls back
 * into this controller as its data source and delegate, and choosing a row switches m_type and the
 * visible form. Submitting runs the visible form's checks, disables the button and sends that
 * form's draft. Success waits CloseDelayMs, then pops to the root and pushes the reader's own
 * items; failure enables the button again.
 */
#include "affairs/ConsultViewController.h"

#include "affairs/AdviceView.h"
#include "affairs/ComplainView.h"
#include "affairs/ConsultView.h"
#include "affairs/MyTipOffViewController.h"
#include "affairs/TipOffBoard.h"
#include "affairs/TipOffPictures.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "ui/DropDownListView.h"

#include <QPointer>

static const ClassRegistry::Registration<ConsultViewController> registrationConsultViewController;

// The kind is clamped to 0..2, so 5 opens the suggestion form and -1 the complaint form.
// m_chooseArray lists the kinds in the same index order that visibleForm uses.
ConsultViewController::ConsultViewController(int type, QObject *parent)
    : ViewController(parent), m_type(qBound(0, type, 2))
{
    m_chooseArray = {QStringLiteral("发布投诉"), QStringLiteral("发布咨询"), QStringLiteral("发布建议")};
}

// Drops the observation added in viewDidAppear, whose callback captures this.
ConsultViewController::~ConsultViewController() { NotificationCenter::instance().removeObserver(this); }

ConsultViewController *ConsultViewController::initWithType(int type) { return new ConsultViewController(type); }

std::optional<QString> ConsultViewController::titleInSection(int, int index)
{
    if (index < 0 || index >= m_chooseArray.size())
        return std::nullopt;
    return m_chooseArray.at(index);
}

void ConsultViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    setView(root);
}

void ConsultViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();
    const int h = root->height();
    // All three forms get the same frame below the bar. Hiding each and then showing visibleForm
    // leaves exactly one of them shown.
    const QRect formFrame(0, BarHeight, w, h - BarHeight);
    m_consultView = ConsultView::initWithFrame(formFrame, root);
    m_adviceView = AdviceView::initWithFrame(formFrame, root);
    m_complainView = ComplainView::initWithFrame(formFrame, root);
    for (BoardFormView *form : {static_cast<BoardFormView *>(m_consultView), static_cast<BoardFormView *>(m_adviceView),
                                static_cast<BoardFormView *>(m_complainView)})
        form->hide();
    visibleForm()->show();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(249, 249, 249));
    const QPixmap back = TipOffPictures::named(QStringLiteral("icon_a15"));
    m_back = new Button(bar);
    m_back->setImage(back);
    // Bar buttons a finger high, their pictures and titles where they always stood.
    m_back->setGeometry(0, BarHeight - BoardFormView::Finger, 45, BoardFormView::Finger);
    connect(m_back, &Button::clicked, this, &ConsultViewController::backHome);
    DesktopInput::markBack(m_back);
    m_publishBtn = new Button(bar);
    m_publishBtn->setGeometry(w - 60, BarHeight - BoardFormView::Finger, 60, BoardFormView::Finger);
    m_publishBtn->setTitle(QStringLiteral("提交"));
    m_publishBtn->setTitleColor(Qt::red);
    m_publishBtn->setTitleColor(QColor(200, 200, 200), Button::Disabled);
    m_publishBtn->setTitleFont(Fonts::system(16));
    connect(m_publishBtn, &Button::clicked, this, &ConsultViewController::publishAction);
    // Its sections stand one point inside it on either side.
    m_dropDown = DropDownListView::initWithFrame(QRect(75, BarHeight - BoardFormView::Finger - 2, w - 150, BoardFormView::Finger + 2),
                                                 this, this, QStringLiteral("blackColor"), bar);
    // When the drop-down exists, it starts on m_type's entry, so a screen made by initWithType(2)
    // opens on the suggestion row.
    if (m_dropDown) {
        m_dropDown->setMSuperView(root);
        m_dropDown->setSelect(m_type, 0);
    }
    // The divider is the bar's bottom pixel row, at BarHeight - 1.
    filledView(bar, QRect(0, 63, w, 1), QColor(220, 220, 220));
    // The line lies over the feet of the bar's buttons.
    HitArea::extend(m_back);
    HitArea::extend(m_publishBtn);
    // Raised last so the bar and the drop-down in it lie above the forms.
    bar->raise();
}

void ConsultViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void ConsultViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    // Appearing again, for instance after a pushed screen is popped, must not register a second
    // observer.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::instance().addObserver(QStringLiteral("CloseKeyBroad"), this,
                                               [this](const auto &...) { CloseKeyBroad(); });
}

BoardFormView *ConsultViewController::visibleForm() const
{
    switch (m_type) {
    case 1: return m_consultView;
    case 2: return m_adviceView;
    default: return m_complainView;
    }
}

void ConsultViewController::chooseAtSection(int, int index)
{
    // Rows outside 0..2 are ignored. Before viewDidLoad the forms do not exist yet, so only m_type
    // changes, and viewDidLoad later shows the matching form.
    if (index < 0 || index > 2)
        return;
    m_type = index;
    if (!m_complainView)
        return;
    m_complainView->setVisible(index == 0);
    m_consultView->setVisible(index == 1);
    m_adviceView->setVisible(index == 2);
}

bool ConsultViewController::checkVisibleForm()
{
    // The && chain stops at the first failing check, so only one message shows and later fields
    // are not stored. The consultation form checks only its content.
    switch (m_type) {
    case 1:
        return m_consultView->getContent().has_value();
    case 2:
        return m_adviceView->getContent() && m_adviceView->getName() && m_adviceView->getPhone();
    default:
        return m_complainView->getTitle() && m_complainView->getContent() && m_complainView->getName()
               && m_complainView->getPhone();
    }
}

void ConsultViewController::publishAction()
{
    // A disabled button means a send is already under way, so a second tap sends nothing.
    if (!m_publishBtn || !m_publishBtn->isEnabled())
        return;
    if (!checkVisibleForm())
        return;
    m_publishBtn->setEnabled(false);
    // The send's callbacks may run after this screen is gone, so they hold a QPointer and test it
    // before each use.
    QPointer<ConsultViewController> self(this);
    NetRequestUtils sender;
    sender.request_SendTipOff_WithObj(
        visibleForm()->getCurrentTipOff(),
        [self] {
            if (self)
                Scheduler::current().schedule(CloseDelayMs, self, [self] {
                    if (self)
                        self->closeCurrentView();
                });
        },
        [self] {
            // The reader may try again; the draft and everything typed are kept.
            if (self && self->m_publishBtn)
                self->m_publishBtn->setEnabled(true);
        },
        this);
}

void ConsultViewController::closeCurrentView()
{
    NavigationController *nav = navigationController();
    if (nav)
        nav->popToRootViewControllerAnimated(true);
    // The reader's own board items are pushed after the pop to the root, through TipOffBoard.
    TipOffBoard::push(new MyTipOffViewController, nullptr);
}

void ConsultViewController::backHome()
{
    // Only answer index 1 pops the screen. Any other answer leaves the screen and everything typed
    // as it was.
    auto *alert = new AlertView(BackTitle, BackMessage, QStringLiteral("否"), {QStringLiteral("是")});
    QPointer<ConsultViewController> self(this);
    connect(alert, &AlertView::clicked, this, [self](int index) {
        if (index == 1 && self)
            if (NavigationController *nav = self->navigationController())
                nav->popViewControllerAnimated(true);
    });
    alert->show(view());
}

void ConsultViewController::CloseKeyBroad()
{
    // The null checks let this run before viewDidLoad has made the forms.
    for (BoardFormView *form : {static_cast<BoardFormView *>(m_complainView), static_cast<BoardFormView *>(m_consultView),
                                static_cast<BoardFormView *>(m_adviceView)})
        if (form)
            form->hideKeyboarder();
}
