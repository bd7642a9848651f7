/*
 * A vote or debate page for one news item, built from a four-section table: article text, the
 * question, related items and replies. loadDataSource fetches the article once on the network
 * queue and hands it to loaded on the main thread, which stores it and rebuilds the header and
 * table. Votes, comments and favourite writes each run off the main thread and come back through a
 * QPointer, so a page closed in the meantime ignores the reply. m_voting and m_collectWriting keep
 * at most one vote and one favourite write in flight. viewWillAppear takes the UserMgrInfo flags
 * that the sign-in screen raises, to resume an action begun before sign-in.
 */
#include "viewers/InteractionViewController.h"

#include "account/ZorvDL.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "net/CommentPost.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "ui/HudOverlay.h"
#include "ui/UCProgressView.h"
#include "utils/ApplicationUtils.h"
#include "utils/FavouriteToast.h"
#include "utils/UserMgrInfo.h"
#include "viewers/VotePictures.h"
#include "viewers/Zorvzixunpinglun.h"

#include <QDateTime>
#include <QFontMetrics>

static const ClassRegistry::Registration<InteractionViewController> registrationInteractionViewController;

namespace {

const QColor kVoteProRed(204, 102, 102);
const QColor kVoteConBlue(102, 152, 204);

// The height of `text` as a vote label shows it, in `font`, wrapped within `width` (at most 2000
// points).
int voteTextHeight(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty())
        return 0;
    // The 2000 cap keeps a very long text from making a row taller than that.
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, width, 2000), Qt::TextWordWrap, ShownText::bounded(text));
    return std::min(2000, r.height());
}

QVariantMap voteForm(const QString &action)
{
    QVariantMap form{{QStringLiteral("action"), action},
                     {QStringLiteral("version"), AppConfig::instance().contentVersion()}};
    const QString token = Preferences::instance().string(QStringLiteral("token"));
    // Without a stored token the request goes out without oauth_token.
    if (!token.isEmpty())
        form.insert(QStringLiteral("oauth_token"), token);
    return form;
}

// Every text of the page, the server's included, is shown through here.
Label *voteLabel(const QString &text, qreal size, const QColor &color, QWidget *parent)
{
    auto *label = new Label(ShownText::bounded(text), parent);
    label->setFont(Fonts::system(size));
    label->setTextColor(color);
    return label;
}

TableViewCell *votePlainCell()
{
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return cell;
}

}

InteractionViewController::InteractionViewController(QObject *parent) : BaseViewController(parent) {}

InteractionViewController::InteractionViewController(const NewsItem &news, QObject *parent)
    : InteractionViewController(parent)
{
    m_news = news;
}

InteractionViewController::~InteractionViewController() { delete m_myMsgInputView; }

const VoteArticle &InteractionViewController::article() const
{
    // A shared empty article stands in before (or without) a reply, so every reader works at once.
    // Related and Replies then have no rows and their headers stay hidden.
    static const VoteArticle none;
    return m_article ? *m_article : none;
}

// Building --------------------------------------------------------------------------------------

void InteractionViewController::createViews()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int w = root->width();
    const int h = root->height();

    QWidget *bar = filledView(root, QRect(0, 0, w, BarHeight), QColor(248, 248, 248));
    const QPixmap back = VotePictures::named(QStringLiteral("icon_a15"));
    m_backBtn = new Button(bar);
    m_backBtn->setImage(back);
    // At least 24 px tall, even when the back image is smaller.
    m_backBtn->setGeometry(0, 30, 45, std::max(Images::pointSize(back).height(), 24));
    DesktopInput::markBack(m_backBtn);
    HitArea::extend(m_backBtn);
    auto *title = voteLabel(Title, 17, QColor(231, 0, 18), bar);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(60, 22, w - 120, 40);
    setProperty("qiyuBarTitle", Title); // what a screen reader says as the screen opens

    const QPixmap share = VotePictures::named(QStringLiteral("icon_a20"));
    m_shareBtn = new Button(bar);
    m_shareBtn->setBackgroundImage(share);
    Accessible::setName(m_shareBtn, QStringLiteral("分享"));
    m_shareBtn->setGeometry(QRect(QPoint(w - 40, 30), Images::pointSize(share)));
    HitArea::extend(m_shareBtn);
    const QPixmap collect = VotePictures::named(QStringLiteral("live_collect"));
    m_collectBtn = new Button(bar);
    m_collectBtn->setImage(collect);
    m_collectBtn->setImage(VotePictures::named(QStringLiteral("collect_over")), Button::Selected);
    Accessible::setName(m_collectBtn, QStringLiteral("收藏"));
    Accessible::setToggle(m_collectBtn);
    // Sits left of share, twice the share image's width plus 30 px in from the right edge.
    m_collectBtn->setGeometry(QRect(QPoint(w - 2 * Images::pointSize(share).width() - 30, 30), Images::pointSize(collect)));
    HitArea::extend(m_collectBtn);
    auto *line = filledView(bar, QRect(0, BarHeight - 1, w, 1), QColor(221, 221, 221));
    Q_UNUSED(line);

    // Between the bar and the bottom bar, so the last reply is never hidden under it.
    m_table = new TableView(TableView::Style::Plain, root);
    m_table->setGeometry(0, BarHeight, w, h - BarHeight - BottomBarHeight);
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setAllowsSelection(false);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    QWidget *bottom = filledView(root, QRect(0, h - BottomBarHeight, w, BottomBarHeight), QColor(245, 245, 245));
    auto *topLine = new ImageView(VotePictures::named(QStringLiteral("bor_a1")), bottom);
    topLine->setGeometry(0, 0, w, 1);
    const QPixmap box = VotePictures::named(QStringLiteral("btn1"));
    m_addBtn = new Button(bottom);
    m_addBtn->setBackgroundImage(box);
    m_addBtn->setGeometry(QRect(QPoint(10, 8), Images::pointSize(box)));
    HitArea::extend(m_addBtn);
    m_addBtn->setTitle(QStringLiteral("写评论..."));
    m_addBtn->setTitleFont(Fonts::system(14));
    m_addBtn->setTitleColor(QColor(102, 102, 102));
    const QPixmap more = VotePictures::named(QStringLiteral("btn2"));
    m_moreBtn = new Button(bottom);
    m_moreBtn->setBackgroundImage(more);
    m_moreBtn->setGeometry(QRect(QPoint(w - Images::pointSize(more).width() - 5, 8), Images::pointSize(more)));
    HitArea::extend(m_moreBtn);
    m_moreBtn->setTitle(QStringLiteral("评论"));
    m_moreBtn->setTitleFont(Fonts::system(14));
    m_moreBtn->setTitleColor(QColor(102, 102, 102));

    // The whole window is dimmed while the comment bar is up; a tap on it puts the bar away.
    m_dimLayer = new QWidget(root);
    m_dimLayer->setGeometry(root->rect());
    m_dimLayer->setAttribute(Qt::WA_StyledBackground);
    m_dimLayer->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 89);"));
    m_dimLayer->hide();
    KeyFocus::markBackdrop(m_dimLayer);

    // Created now but not shown; AddPinlun makes a new one if this one is gone.
    m_myMsgInputView = UIMessageInputView::messageInputViewWithType(0);
    // Built first from the empty article, so the placeholder image and empty title show until
    // loaded() builds the header again.
    buildHeader();
}

void InteractionViewController::createEvents()
{
    connect(m_backBtn, &Button::clicked, this, &InteractionViewController::bakcAction);
    connect(m_shareBtn, &Button::clicked, this, &InteractionViewController::shareAction);
    connect(m_collectBtn, &Button::clicked, this, &InteractionViewController::collectAction);
    connect(m_addBtn, &Button::clicked, this, &InteractionViewController::AddPinlun);
    connect(m_moreBtn, &Button::clicked, this, &InteractionViewController::moreAction);
    // Listens for both directions, but handleSwipeFrom acts only on a right swipe.
    auto *swipe = new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Right | SwipeGestureRecognizer::Left);
    connect(swipe, &SwipeGestureRecognizer::swiped, this, &InteractionViewController::handleSwipeFrom);
    auto *dimTap = new TapGestureRecognizer(m_dimLayer);
    connect(dimTap, &TapGestureRecognizer::tapped, this, &InteractionViewController::ExitEdit);
    // The token is kept so destroyEvents can remove this observer.
    m_keyboardObserver = NotificationCenter::instance().addObserver(Keyboard::WillHideNotification, this,
                                                                    [this](const Notification &) { ExitEdit(); });
}

void InteractionViewController::destroyEvents() { NotificationCenter::instance().removeObserver(m_keyboardObserver); }

void InteractionViewController::loadDataSource()
{
    // Once per page: the article, its replies and related items are never loaded again.
    QVariantMap form = voteForm(QStringLiteral("get_news_vote"));
    form.insert(QStringLiteral("mt"), QStringLiteral("1"));
    // The id is left out of the form when the page has none.
    if (!newsID().isEmpty())
        form.insert(QStringLiteral("id"), newsID());
    QPointer<InteractionViewController> self(this);
    Dispatch::network([self, form] {
        const std::optional<QJsonValue> reply =
            NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
        // Parsed on the network thread; only the parsed values and the message cross to the main
        // thread.
        const std::optional<VoteArticle> article = VoteReading::article(reply);
        const QString message = JsonView(reply).text(QStringLiteral("message"));
        Dispatch::main([self, article, message] {
            if (self)
                self->loaded(article, message);
        });
    });
}

void InteractionViewController::loaded(const std::optional<VoteArticle> &article, const QString &message)
{
    if (article) {
        m_article = article;
        // Counts are replaced only when the server marks the vote as already taken; otherwise
        // m_actionArray keeps what it had.
        m_isAction = article->option.isAction;
        if (m_isAction)
            m_actionArray = article->actionArray;
        // A page without a column id looks its favourite up under "", as the toggle stores it.
        setCollected(NewsDetailCollectDao::getNewsDetailByClassid(classID(), newsID(), FavouriteKind).has_value());
    } else {
        // The empty page says why it stays empty.
        HudOverlay::showText(view(), message.isEmpty() ? NotLoadedText : message, NoticeMs);
    }
    // Runs in both cases; the new header view replaces the one built in createViews.
    buildHeader();
    m_table->reloadData();
}

void InteractionViewController::buildHeader()
{
    auto *header = new QWidget;
    header->resize(m_table->width(), HeaderHeight);
    auto *picture = new ImageView(header);
    picture->setGeometry(0, 0, header->width(), HeaderHeight);
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    const QPixmap placeholder = Images::named(QStringLiteral("placeholder"));
    if (!article().pic.isEmpty())
        picture->setImageUrl(article().pic, placeholder);
    else
        picture->setImage(placeholder);
    QWidget *strip = filledView(header, QRect(0, HeaderHeight - 20, header->width(), 20), QColor(0, 0, 0, 77));
    m_headerTitle = voteLabel(article().title, 14, Qt::white, strip);
    m_headerTitle->setGeometry(10, 0, header->width() - 20, 20);
    m_table->setTableHeaderView(header);
}

void InteractionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    UserMgrInfo *flags = UserMgrInfo::instance();
    // take() lowers each flag before its action runs, so each request is acted on once even if the
    // action brings this page back. The order is comment bar, then favourite toggle, then the
    // pending vote.
    if (UserMgrInfo::take(flags->showInteractionComment))
        AddPinlun();
    if (UserMgrInfo::take(flags->interactionShoucangReload))
        collectAction();
    // The vote tapped before the sign-in this page asked for.
    if (UserMgrInfo::take(flags->optionClick) && m_tempOption)
        optionAction(*m_tempOption);
}

void InteractionViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    ExitEdit();
}

void InteractionViewController::teardown()
{
    // Skipped before the view exists, since ExitEdit works on view widgets.
    if (isViewLoaded())
        ExitEdit();
    if (m_table) {
        // Detached so the table makes no more calls into this controller while it is being torn
        // down.
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    delete m_myMsgInputView;
    BaseViewController::teardown();
}

// Table -----------------------------------------------------------------------------------------

int InteractionViewController::numberOfSections(TableView *) { return 4; }

int InteractionViewController::numberOfRows(TableView *, int section)
{
    switch (section) {
    case ArticleText:
    case Question:
        return 1;
    case Related:
        // Both counts come from article(), so they are 0 before loading.
        return int(article().related.size());
    case Replies:
        return int(article().replies.size());
    }
    return 0;
}

QJsonArray InteractionViewController::shownOptions() const
{
    const QJsonArray &options = article().option.valueList;
    // The debate draws two sides; anything past them has no place on the page.
    if (VoteReading::isDebate(article().type) && options.size() > 2)
        return QJsonArray{options.at(0), options.at(1)};
    return options;
}

int InteractionViewController::articleTextHeight() const
{
    // 310 matches the width of the text label in articleCell.
    return voteTextHeight(article().content, Fonts::system(12), 310);
}

int InteractionViewController::replyTextHeight(int row) const
{
    return voteTextHeight(article().replies.value(row).title, Fonts::system(13), 300);
}

int InteractionViewController::heightForRow(TableView *, const IndexPath &index)
{
    switch (index.section) {
    case ArticleText:
        // The label sits 16 px down with 16 px below it: text 48 px tall gives an 80 px row.
        return articleTextHeight() + 32;
    case Question:
        // Counts every option in valueList, not only those shownOptions returns. Example: 2
        // options give 35·2 + 53 = 123.
        return 35 * int(article().option.valueList.size()) + 53;
    case Related:
        return 30;
    case Replies:
        // The text starts 55 px down with 15 px below it: 40 px of text gives a 110 px row.
        return replyTextHeight(index.row) + 70;
    }
    return 0;
}

int InteractionViewController::heightForHeader(TableView *table, int section)
{
    // Only Related and Replies get a header, and only when they have rows.
    if (section != Related && section != Replies)
        return 0;
    return numberOfRows(table, section) > 0 ? SectionHeaderHeight : 0;
}

QWidget *InteractionViewController::viewForHeader(TableView *table, int section)
{
    // The same rule as heightForHeader, so a zero-height section has no header view.
    if (heightForHeader(table, section) == 0)
        return nullptr;
    auto *strip = new QWidget;
    strip->resize(table->width(), SectionHeaderHeight);
    fillBackground(strip, QColor(246, 246, 246));
    auto *name = voteLabel(section == Related ? QStringLiteral("相关报道") : QStringLiteral("网友热议"), 14,
                           Qt::black, strip);
    name->setGeometry(0, 0, 80, SectionHeaderHeight);
    name->setBackgroundColor(QColor(213, 213, 213));
    name->setAlignment(Qt::AlignCenter);
    if (section == Replies) {
        auto *more = new Button(strip);
        more->setGeometry(table->width() - 40, 0, 30, SectionHeaderHeight);
        more->setTitle(QStringLiteral("更多"));
        more->setTitleFont(Fonts::system(13));
        more->setTitleColor(QColor(153, 160, 153));
        // The same list screen that the bottom bar's comment button opens.
        connect(more, &Button::clicked, this, &InteractionViewController::moreAction);
    }
    return strip;
}

TableViewCell *InteractionViewController::cellForRow(TableView *, const IndexPath &index)
{
    switch (index.section) {
    case ArticleText:
        return articleCell();
    case Question:
        return questionCell();
    case Related:
        return relatedCell(index.row);
    // Every section other than the first three is taken as Replies.
    default:
        return replyCell(index.row);
    }
}

TableViewCell *InteractionViewController::articleCell() const
{
    TableViewCell *cell = votePlainCell();
    auto *text = voteLabel(article().content, 12, QColor(102, 102, 102), cell->contentView());
    text->setNumberOfLines(0);
    text->setGeometry(10, 16, 310, articleTextHeight());
    return cell;
}

TableViewCell *InteractionViewController::questionCell() const
{
    TableViewCell *cell = votePlainCell();
    QWidget *content = cell->contentView();
    const QJsonArray options = shownOptions();
    // The builder is const, but the buttons must connect to the non-const optionAction.
    auto *self = const_cast<InteractionViewController *>(this);
    auto optionButton = [self](const QJsonArray &list, qsizetype i, QWidget *parent) {
        auto *button = new Button(parent);
        const QString id = VoteReading::optionText(list, i, QStringLiteral("ID"));
        // The option id is captured when the cell is built, so a tap sends the id of that button's
        // own option.
        QObject::connect(button, &Button::clicked, self, [self, id] { self->optionAction(id); });
        // The name "option-" plus the id lets a button be found by its option.
        button->setObjectName(QStringLiteral("option-") + id);
        return button;
    };
    if (!VoteReading::isDebate(article().type)) {
        auto *question = voteLabel(article().option.title, 15, Qt::black, content);
        question->setGeometry(10, 5, 300, 20);
        // The total is capped to 32 bits for UCProgressView, like each option's count.
        const qint64 total = VoteReading::total(m_actionArray);
        for (qsizetype i = 0; i < options.size(); ++i) {
            // Rows 35 px apart from y 40: the third option (i = 2) sits at y 110.
            const QRect frame(10, int(40 + 35 * i), 300, 28);
            const QString text = ShownText::bounded(VoteReading::optionText(options, i, QStringLiteral("title")));
            // Before a vote each option is a button; once voted, each is a bar with its count.
            if (!m_isAction) {
                Button *button = optionButton(options, i, content);
                button->setGeometry(frame);
                button->setBackgroundColor(QColor(237, 237, 237));
                button->setTitle(text);
                button->setTitleColor(Qt::black);
                button->setContentHorizontalAlignment(Button::HorizontalAlignment::Left);
                button->setContentEdgeInsets(QMargins(8, 0, 8, 0));
            } else {
                new UCProgressView(text, qint32(std::min<qint64>(total, INT32_MAX)),
                                   qint32(std::min<qint64>(VoteReading::countAt(m_actionArray, i), INT32_MAX)), frame,
                                   content);
            }
        }
        return cell;
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        Button *button = optionButton(options, i, content);
        // Two buttons 160 px apart, at x 10 and x 170.
        button->setGeometry(int(10 + 160 * i), 20, 140, 50);
        // Titled by position: the first option is pro, the second con.
        button->setTitle(i == 0 ? QStringLiteral("正方") : QStringLiteral("反方"));
        button->setTitleColor(Qt::white);
        button->setTitleFont(Fonts::boldSystem(18));
        button->setBackgroundColor(i == 0 ? kVoteProRed : kVoteConBlue);
        auto *side = voteLabel(VoteReading::optionText(options, i, QStringLiteral("title")), 10, Qt::black, content);
        side->setNumberOfLines(0);
        // Measured inside 140x60 and cut off at 60 px high.
        const QRect need = QFontMetrics(side->font()).boundingRect(QRect(0, 0, 140, 60), Qt::TextWordWrap, side->text());
        side->setGeometry(int(10 + 160 * i), 72, need.width(), std::min(60, need.height()));
    }
    if (m_isAction) {
        const qint64 pro = VoteReading::countAt(m_actionArray, 0);
        const qint64 con = VoteReading::countAt(m_actionArray, 1);
        // A full-width con bar with the pro bar drawn over it from the same start; the visible red
        // share is the pro part.
        QWidget *blue = filledView(content, QRect(10, 90, DebateBarWidth, 3), kVoteConBlue);
        blue->setObjectName(QStringLiteral("debate-con"));
        QWidget *red = filledView(content, QRect(10, 90, VoteReading::proWidth(pro, con, DebateBarWidth), 3),
                                  kVoteProRed);
        red->setObjectName(QStringLiteral("debate-pro"));
        // Hidden when proWidth gives 0, so no empty widget is left over the blue bar.
        red->setVisible(red->width() > 0);
        auto *proCount = voteLabel(QStringLiteral("%1票").arg(pro), 9, Qt::black, content);
        proCount->setObjectName(QStringLiteral("debate-pro-count"));
        proCount->setGeometry(20, 96, 140, 20);
        auto *conCount = voteLabel(QStringLiteral("%1票").arg(con), 9, Qt::black, content);
        conCount->setObjectName(QStringLiteral("debate-con-count"));
        // Right-aligned, ending 20 px from the table's right edge.
        conCount->setGeometry(m_table->width() - 160, 96, 140, 20);
        conCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return cell;
}

TableViewCell *InteractionViewController::relatedCell(int row) const
{
    TableViewCell *cell = votePlainCell();
    auto *title = voteLabel(article().related.value(row).title, 14, Qt::black, cell->contentView());
    title->setGeometry(10, 0, 300, 30);
    return cell;
}

TableViewCell *InteractionViewController::replyCell(int row) const
{
    const VoteNewsItem reply = article().replies.value(row);
    TableViewCell *cell = votePlainCell();
    // Odd rows are shaded, so neighbouring replies alternate.
    if (row % 2 == 1)
        cell->setBackgroundColor(QColor(249, 249, 249));
    QWidget *content = cell->contentView();
    auto *avatar = new ImageView(content);
    avatar->setGeometry(10, 10, 40, 40);
    avatar->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    avatar->setImageUrl(reply.pic, Images::named(QStringLiteral("user_a1")));
    auto *author = voteLabel(reply.author, 14, QColor(232, 76, 61), content);
    author->setGeometry(55, 15, 150, 30);
    // The text timestamp is read as seconds since the epoch through JsonView. An empty publishtime
    // gives no date at all.
    const qint64 seconds = JsonView(QJsonValue(reply.publishtime)).integer();
    auto *date = voteLabel(reply.publishtime.isEmpty() ? QString()
                                                      : QDateTime::fromSecsSinceEpoch(seconds).toString(
                                                            QStringLiteral("yyyy年MM月dd日")),
                           10, QColor(204, 204, 204), content);
    date->setGeometry(m_table->width() - 100, 15, 100, 30);
    auto *text = voteLabel(reply.title, 13, Qt::black, content);
    text->setNumberOfLines(0);
    // 255 px wide, starting right of the avatar.
    text->setGeometry(55, 55, 300 - 45, replyTextHeight(row));
    return cell;
}

// Voting ----------------------------------------------------------------------------------------

void InteractionViewController::optionAction(const QString &optionId)
{
    // Stored before the sign-in check, so viewWillAppear can replay the vote when the optionClick
    // flag comes back after sign-in.
    m_tempOption = optionId;
    if (!AppDelegate::ChekInfo()) {
        auto *signIn = new ZorvDL;
        signIn->comeFrom = SignInFrom;
        if (NavigationController *nav = navigationController())
            nav->pushViewController(signIn, true);
        else
            delete signIn;
        return;
    }
    // Taps during a vote in flight are dropped. This check comes after sign-in, so a tap without
    // sign-in still goes to sign-in.
    if (m_voting)
        return;
    m_voting = true;
    QVariantMap form = voteForm(QStringLiteral("set_vote_up"));
    form.insert(QStringLiteral("id"), article().option.ID);
    form.insert(QStringLiteral("newsid"), newsID());
    form.insert(QStringLiteral("oid"), optionId);
    QPointer<InteractionViewController> self(this);
    Dispatch::network([self, form] {
        const std::optional<QJsonValue> reply =
            NetRequestUtils::requestServerByPost(AppConfig::instance().contentScriptUrl(), form);
        const std::optional<VoteAccepted> accepted = VoteReading::vote(reply);
        const QString message = JsonView(reply).text(QStringLiteral("message"));
        Dispatch::main([self, accepted, message] {
            if (self)
                self->voteAnswered(accepted, message);
        });
    });
}

void InteractionViewController::voteAnswered(const std::optional<VoteAccepted> &accepted, const QString &message)
{
    // Cleared first, so another vote can be sent after either kind of answer.
    m_voting = false;
    // A vote not taken tells why, in its own words: never an earlier vote's message as if it had
    // been taken.
    if (!accepted) {
        auto *alert = new AlertView(QStringLiteral("提示"), message.isEmpty() ? VoteFailedText : message,
                                    QStringLiteral("确定"));
        alert->show(view());
        return;
    }
    // The server's counts replace the local ones, and the reload turns the option buttons into
    // result bars.
    m_isAction = true;
    m_actionArray = accepted->value;
    m_message = accepted->message;
    m_table->reloadData();
    auto *alert = new AlertView(QStringLiteral("提示"), m_message, QStringLiteral("确定"));
    alert->show(view());
}

// Comments --------------------------------------------------------------------------------------

void InteractionViewController::AddPinlun()
{
    // Raised above the table and both bars before the input view shows.
    m_dimLayer->show();
    m_dimLayer->raise();
    if (!m_myMsgInputView)
        m_myMsgInputView = UIMessageInputView::messageInputViewWithType(0);
    m_myMsgInputView->setIsAlwaysShow(true);
    m_myMsgInputView->setDelegate(this);
    m_myMsgInputView->prepareToShow();
    m_myMsgInputView->notAndBecomeFirstResponder();
}

void InteractionViewController::ExitEdit()
{
    // Giving up the focus hides the keyboard, whose notice brings us back here.
    if (m_exitingEdit)
        return;
    // Set only for the length of this call, so it skips nested calls but not later ones.
    m_exitingEdit = true;
    if (m_dimLayer)
        m_dimLayer->hide();
    // Only an input view that is on screen, that is, one with a parent, is dismissed.
    if (m_myMsgInputView && m_myMsgInputView->parentWidget())
        m_myMsgInputView->prepareToDismiss();
    if (QWidget *focused = isViewLoaded() ? view()->focusWidget() : nullptr)
        focused->clearFocus();
    m_exitingEdit = false;
}

void InteractionViewController::messageInputViewSendText(UIMessageInputView *, const QString &text)
{
    // The bar is put away before sending, so the progress overlay is not hidden behind it.
    ExitEdit();
    // An id the page does not have is left out of the form.
    auto whenSet = [](const QString &v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    const QVariantMap form =
        CommentPost::form(CommentPoster::VotePage, {whenSet(newsID()), whenSet(classID()), text, false});
    HudOverlay *progress = HudOverlay::showProgress(view());
    // Deleting through the guard does nothing if the overlay is already gone.
    QPointer<HudOverlay> progressGuard(progress);
    QPointer<InteractionViewController> self(this);
    Dispatch::network([self, form, text, progressGuard] {
        const std::optional<CommenReturnData> reply = CommentPost::send(form);
        Dispatch::main([self, text, reply, progressGuard] {
            // The progress overlay is removed even when the page has closed.
            delete progressGuard.data();
            if (self)
                self->commentAnswered(text, reply);
        });
    });
}

void InteractionViewController::commentAnswered(const QString &text, const std::optional<CommenReturnData> &reply)
{
    // Counts as success only with a reply that reports success. clearSentText gets the text that
    // was sent.
    if (reply && reply->succeeded()) {
        if (m_myMsgInputView)
            m_myMsgInputView->clearSentText(text);
        HudOverlay::showPicture(view(), Images::named(QStringLiteral("commentok")), QStringLiteral("评论成功"),
                                CommentOkMs);
        return;
    }
    // With no reply at all the alert has an empty message.
    auto *alert = new AlertView(QStringLiteral("提示"), reply ? reply->message : QString(), QStringLiteral("确定"));
    alert->show(view());
}

void InteractionViewController::moreAction()
{
    auto *list = new Zorvzixunpinglun;
    list->setTitlename(article().title);
    list->setId(newsID());
    list->setNewsType(QStringLiteral("200"));
    list->setPushType(QStringLiteral("2"));
    list->setDelegate(this);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
    else
        delete list;
}

// Favourite and share ---------------------------------------------------------------------------

void InteractionViewController::setCollected(bool collected)
{
    // Stored even before the button exists; the button takes the state when it is there.
    m_isCollected = collected;
    if (m_collectBtn)
        m_collectBtn->setSelected(collected);
}

void InteractionViewController::collectAction()
{
    // Logged before the busy check, so a dropped tap is still counted.
    Analytics::current().event(QStringLiteral("ClickNewsCollect"));
    if (m_collectWriting)
        return;
    m_collectWriting = true;
    // The button stays disabled until the store answers; calls from viewWillAppear meanwhile are
    // dropped by m_collectWriting.
    m_collectBtn->setEnabled(false);
    // Taken now, so a page collected before the tap removes the favourite and one not collected
    // adds it.
    const bool removing = m_isCollected;
    // Copied by value for the background thread, which must not read the controller.
    const QString classId = classID(), newsId = newsID(), title = article().title;
    QPointer<InteractionViewController> self(this);
    Dispatch::global([self, removing, classId, newsId, title] {
        const bool written = removing ? NewsDetailCollectDao::deleteNewsDetailByClassid(classId, newsId)
                                      : NewsDetailCollectDao::saveNewsDetail(QJsonValue(), classId, newsId,
                                                                             FavouriteKind, FavouriteKind, title,
                                                                             QString());
        Dispatch::main([self, removing, written] {
            if (!self)
                return;
            self->m_collectWriting = false;
            self->m_collectBtn->setEnabled(true);
            // The toast tells what the store did.
            if (!written) {
                ApplicationUtils::showToast(self->view(), favouriteWriteText(removing, false));
                return;
            }
            // The state flips only when the store reports the write done; a failed write leaves
            // the button as it was.
            self->setCollected(!removing);
            ApplicationUtils::showToast(self->view(), favouriteWriteText(removing, true));
        });
    });
}

QString InteractionViewController::shareText() const
{
    return PageShare::articleText(article().content, url(), PageShare::LineBreaks::Remove);
}

void InteractionViewController::shareAction()
{
    ShareSheet::Content content;
    content.text = shareText();
    content.title = article().title;
    content.url = url();
    content.defaultUrl = url();
    content.image = PageShare::appPicture();
    content.copyText = url();
    ShareSheet::show(content, view());
}

// Leaving ---------------------------------------------------------------------------------------

void InteractionViewController::bakcAction()
{
    ExitEdit();
    // Presented as its own root, the page is dismissed; otherwise it is popped from its navigation
    // stack.
    if (pushtype == QLatin1String("1")) {
        // The root of its own presentation: closing it closes the presentation.
        dismissViewController(true);
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void InteractionViewController::handleSwipeFrom(SwipeGestureRecognizer::Direction direction)
{
    // Left swipes are ignored.
    if (direction == SwipeGestureRecognizer::Right)
        bakcAction();
}
