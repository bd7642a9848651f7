/*
 * Runs the live room screen: a news table of the host's posts, a chat table of readers' lines, a
 * header with title, description and status badge, and favourite and share actions. createViews
 * builds the header and starts the first load, which fetches room and chat on a network task and
 * applies both on the main thread. Once that has answered, a repeating timer asks for posts newer
 * than the newest held and then for chat lines. Each result is applied only if the QPointer to the
 * controller is still live. m_tickInFlight, m_chatInFlight and m_posting each keep one request of
 * their kind under way.
 */
#include "participation/PhotoLiveViewController.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "participation/LivePictures.h"
#include "participation/LiveSegmentedControl.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TextMeasurer.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "ui/ColorHelper.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "utils/ApplicationUtils.h"

#include <QDateTime>
#include <QGraphicsDropShadowEffect>

#include <cmath>

// Registers the class with ClassRegistry during static initialisation.
static const ClassRegistry::Registration<PhotoLiveViewController> registrationPhotoLiveViewController;

namespace {

const QString kLiveCellId = QStringLiteral("cell");
const QColor kLiveGreyText(153, 153, 153);
// Caps every measured text height, so one very long post cannot make a row taller than 2000
// points.
constexpr int kLiveMaxTextHeight = 2000;

QString liveText(const std::optional<QString> &v) { return v.value_or(QString()); }
// A text of the room as the room shows and measures it.
QString liveShown(const std::optional<QString> &v) { return ShownText::bounded(v); }

// The height of `text` wrapped at `width` breaking anywhere, at most 2000 points.
qreal liveTextHeight(const QString &text, const QFont &font, qreal width)
{
    // Empty text is 0 high without measuring.
    if (text.isEmpty())
        return 0;
    return qMin<qreal>(kLiveMaxTextHeight, TextMeasurer::size(text, font, width, Qt::AlignLeft | Qt::TextWrapAnywhere).height());
}

QString liveDate(const QDateTime &when) { return when.toString(QStringLiteral("yyyy年MM月dd日")); }

QString liveDateOf(const std::optional<QString> &seconds)
{
    // Callers must pass a set value; the value is dereferenced unchecked. Its leading integer is
    // read as seconds since the epoch.
    return liveDate(QDateTime::fromSecsSinceEpoch(TextNumbers::leadingInt(*seconds)));
}

Label *liveLabel(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour, const QString &text)
{
    auto *label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setText(text);
    return label;
}

QWidget *liveBubble(QWidget *parent, const QRect &frame)
{
    // The shadow is centred under the bubble with a 2-point blur at alpha 77 of 255, so it shows
    // evenly on all four sides.
    QWidget *bubble = filledView(parent, frame, Qt::white);
    auto *shadow = new QGraphicsDropShadowEffect(bubble);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0, 0, 0, 77));
    bubble->setGraphicsEffect(shadow);
    return bubble;
}

void liveAvatar(QWidget *parent, const QRect &frame, const std::optional<QString> &address)
{
    auto *avatar = new ImageView(parent);
    avatar->setGeometry(frame);
    avatar->setCornerRadius(17);
    avatar->setClipsToBounds(true);
    if (address)
        avatar->setImageUrl(*address, LivePictures::named(QStringLiteral("user_a1")));
}

}

PhotoLiveViewController::PhotoLiveViewController(QObject *parent) : ChatViewController(parent) {}

// Stopping here keeps the scheduler from firing timerFired on a destroyed controller.
PhotoLiveViewController::~PhotoLiveViewController() { stopTimer(); }

QString PhotoLiveViewController::storedToken() { return Preferences::instance().string(QStringLiteral("token")); }

// Building --------------------------------------------------------------------------------------

void PhotoLiveViewController::createViews()
{
    // The base class builds first; the header labels go into m_headView, and the tables come from
    // newsTable() and chatTable().
    ChatViewController::createViews();
    QWidget *root = view();
    const int w = root->width();

    // Reset before each build, so the first chat fetch asks with lastid "0".
    m_isFirst = true;
    m_isChatFirst = true;
    m_chatid = QStringLiteral("0");

    fillBackground(root, QColor(237, 241, 242));
    setNavigatonBgImage(Images::filled(QColor(248, 248, 248), QSize(w, barHeight())));
    setNavTitle(NavTitle);
    setTitleStyle(Fonts::system(19), QColor(231, 0, 18));

    m_titleLabel = liveLabel(m_headView, QRect(10, 30, w - 10, 50), Fonts::boldSystem(17), Qt::black, QString());
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(Label::LineBreak::WordWrap);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_descriptionLabel = liveLabel(m_headView, QRect(10, 80, w - 10, 60), Fonts::system(14), QColor(51, 51, 51), QString());
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(Label::LineBreak::WordWrap);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_badge = new ImageView(m_headView);
    m_badge->hide();

    // Both tables share one cell id; cellForRow empties and rebuilds the cell for each row, so no
    // per-table cell type is needed.
    for (TableView *table : {newsTable(), chatTable()})
        table->registerCell(kLiveCellId, [] {
            auto *cell = new TableViewCell(kLiveCellId);
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            cell->setBackgroundColor(Qt::transparent);
            return cell;
        });

    // The timer starts in viewDidLoad, but its ticks return at once until this load has answered.
    startFirstLoad();
}

void PhotoLiveViewController::viewDidLoad()
{
    ChatViewController::viewDidLoad();
    // The favourite is read now, so a room whose lists stay empty still shows it and a tap
    // never stores it twice.
    m_isCollected = false;
    // m_isCollected is cleared first, so the button reflects only what the store holds now.
    readFavourite();
    startTimer();
}

void PhotoLiveViewController::viewWillAppear(bool animated)
{
    // The room hides the navigation bar. The base class is always told the appearance is animated,
    // whatever was passed in.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    ChatViewController::viewWillAppear(true);
    Q_UNUSED(animated);
    // Coming back from a screen that covered the room: the poll goes on.
    if (isViewLoaded() && !isPolling())
        startTimer();
}

void PhotoLiveViewController::viewDidDisappear(bool animated)
{
    ChatViewController::viewDidDisappear(animated);
    // Polling stops while the room is hidden; viewWillAppear starts it again.
    stopTimer();
}

void PhotoLiveViewController::teardown()
{
    stopTimer();
    ChatViewController::teardown();
}

void PhotoLiveViewController::startTimer()
{
    // Cancelling first means repeated calls never leave two repeating timers.
    stopTimer();
    m_connectionTimer = Scheduler::current().scheduleRepeating(PollMs, this, [this] { timerFired(); });
}

void PhotoLiveViewController::stopTimer()
{
    // An id of 0 means no timer is scheduled.
    if (m_connectionTimer)
        Scheduler::current().cancel(m_connectionTimer);
    m_connectionTimer = 0;
}

bool PhotoLiveViewController::isPolling() const
{
    // A non-zero id alone is not enough; the scheduler must still hold it as pending.
    return m_connectionTimer && Scheduler::current().isPending(m_connectionTimer);
}

// Loading ---------------------------------------------------------------------------------------

void PhotoLiveViewController::startFirstLoad()
{
    // Copies are taken on the main thread, so the network task reads no members of the controller.
    const QString newsid = _newsid, classid = _classid, token = storedToken();
    QPointer<PhotoLiveViewController> self(this);
    // The room and the chat are fetched one after the other on one network task. The chat request
    // carries no token.
    Dispatch::network([self, newsid, classid, token] {
        const std::optional<LiveModel> room =
            request_LiveData(newsid, classid, PageText, SizeText, QString(), QStringLiteral("0"), token);
        const QList<LiveTalkItem> chat =
            request_LiveTalkData(newsid, classid, PageText, SizeText, QString(), QStringLiteral("0"));
        // If the controller is gone by the time both replies arrive, the results are dropped.
        Dispatch::main([self, room, chat] {
            if (self)
                self->applyFirstLoad(room, chat);
        });
    });
}

void PhotoLiveViewController::applyFirstLoad(const std::optional<LiveModel> &room, const QList<LiveTalkItem> &chat)
{
    // Set even when both requests failed, so polling begins. With no room, the next tick asks for
    // the whole room.
    m_firstLoadDone = true;
    m_liveModel = room;
    _chatAarray = chat;
    if (!chat.isEmpty()) {
        // The first line's id becomes the chat cursor, and later lines are put on top of these.
        m_chatid = liveText(chat.first().tid);
        m_isChatFirst = false;
    }
    if (room)
        fillHead(*room);
    newsTable()->reloadData();
    chatTable()->reloadData();
}

void PhotoLiveViewController::fillHead(const LiveModel &room)
{
    m_isFirst = false;
    // A status that is missing or reads 0 shows live_notbegin, 1 shows live_livein, and anything
    // else shows live_end. For example, "2" shows live_end.
    const qint64 status = room.status ? TextNumbers::leadingInt(*room.status) : 0;
    m_badgeName = status == 0 ? QStringLiteral("live_notbegin")
                              : status == 1 ? QStringLiteral("live_livein") : QStringLiteral("live_end");
    const QPixmap picture = LivePictures::named(m_badgeName);
    m_badge->setImage(picture);
    // The badge sits at the header's top-left, sized to the picture's point size; raise keeps it
    // above the other header views.
    m_badge->setGeometry(QRect(QPoint(0, 0), Images::pointSize(picture)));
    m_badge->show();
    m_badge->raise();
    if (room.title) {
        m_titleLabel->setText(ShownText::bounded(*room.title));
        // m_title keeps the unbounded title for favourites and sharing, while the label shows the
        // bounded form.
        m_title = *room.title;
    }
    if (room.absContent)
        m_descriptionLabel->setText(ShownText::bounded(*room.absContent));
}

void PhotoLiveViewController::timerFired()
{
    // One poll at a time, and none before the first load has answered.
    if (m_tickInFlight || !m_firstLoadDone)
        return;
    m_tickInFlight = true;
    // With no room held, the poll asks with lastid "0" for the whole room. With posts held, it
    // asks after the newest one, dataList's first. With a room but no posts, lastid stays unset.
    const bool wholeRoom = !m_liveModel;
    Text lastid;
    if (wholeRoom)
        lastid = QStringLiteral("0");
    else if (m_liveModel->hasPosts())
        lastid = liveText(m_liveModel->dataList->first().dataId);
    const QString newsid = _newsid, classid = _classid, token = storedToken();
    QPointer<PhotoLiveViewController> self(this);
    Dispatch::network([self, newsid, classid, token, lastid, wholeRoom] {
        const std::optional<LiveModel> room =
            request_LiveData(newsid, classid, PageText, SizeText, QString(), lastid, token);
        Dispatch::main([self, room, wholeRoom] {
            if (!self)
                return;
            self->applyTick(room, wholeRoom);
            // The flag clears before the chat fetch, and the chat is fetched after every tick,
            // whether or not the room reply came.
            self->m_tickInFlight = false;
            self->fetchChat(ChatMode::Tick);
        });
    });
}

void PhotoLiveViewController::applyTick(const std::optional<LiveModel> &room, bool askedWholeRoom)
{
    // A failed poll changes nothing.
    if (!room)
        return;
    if (askedWholeRoom) {
        // The first load had no room: the room that comes now fills the head and the posts.
        if (m_liveModel)
            return;
        // The whole-room reply is applied only while there is still no model, so it cannot
        // overwrite a room that arrived some other way.
        m_liveModel = room;
        fillHead(*room);
        newsTable()->reloadData();
        return;
    }
    // New posts are merged only into an existing room, and only when the reply carries some.
    if (!m_liveModel || !room->hasPosts())
        return;
    // New posts go in front. Holding [5,4] and receiving [7,6] gives [7,6,5,4], so first() stays
    // the newest and becomes the next lastid.
    if (m_liveModel->hasPosts())
        m_liveModel->dataList = *room->dataList + *m_liveModel->dataList;
    else
        m_liveModel->dataList = room->dataList; // the room's first posts
    newsTable()->reloadData();
}

void PhotoLiveViewController::fetchChat(ChatMode mode)
{
    // Only one chat request runs at a time, and at most one follow-up waits. A queued tick is
    // replaced by a post's fetch, but a queued post's fetch is never replaced by a tick.
    if (m_chatInFlight) {
        // Asked again while one is under way; a post's fetch wins over a tick's (no red point).
        if (!m_chatAgain || mode == ChatMode::AfterPost)
            m_chatAgain = mode;
        return;
    }
    m_chatInFlight = true;
    // The cursor is read when the request is sent; applyChat advances it when the reply lands.
    const QString newsid = _newsid, classid = _classid, lastid = m_chatid;
    QPointer<PhotoLiveViewController> self(this);
    Dispatch::network([self, newsid, classid, lastid, mode] {
        const QList<LiveTalkItem> lines = request_LiveTalkData(newsid, classid, PageText, SizeText, QString(), lastid);
        Dispatch::main([self, lines, mode] {
            if (!self)
                return;
            // The flag clears before the queued follow-up is started, so that fetch goes out
            // instead of being queued again.
            self->m_chatInFlight = false;
            self->applyChat(lines, mode);
            // std::exchange empties the queue before fetching, so the follow-up can itself queue
            // another.
            if (const std::optional<ChatMode> again = std::exchange(self->m_chatAgain, std::nullopt))
                self->fetchChat(*again);
        });
    });
}

void PhotoLiveViewController::applyChat(const QList<LiveTalkItem> &lines, ChatMode mode)
{
    if (lines.isEmpty())
        return;
    // The first line of the new batch becomes the cursor for the next fetch.
    m_chatid = liveText(lines.first().tid);
    // A tick while no lines are held appends its batch in order. Any later batch goes on top. A
    // tick's batch lights the red point only while segment 0 is selected, and a fetch after the
    // reader's post never does.
    if (mode == ChatMode::Tick && m_isChatFirst) {
        _chatAarray.append(lines);
    } else {
        if (mode == ChatMode::Tick && segmentedControl()->selectedSegmentIndex() == 0)
            redPointImage()->show();
        _chatAarray = lines + _chatAarray;
    }
    // Once lines are held, later ones go on top (also after the reader's own post).
    m_isChatFirst = false;
    chatTable()->reloadData();
}

// Rows ------------------------------------------------------------------------------------------

int PhotoLiveViewController::numberOfRows(TableView *table, int)
{
    // The chat table has one row per held line. The news table has one row per post, and none
    // without a room or a post list.
    if (table == chatTable())
        return int(_chatAarray.size());
    return m_liveModel && m_liveModel->dataList ? int(m_liveModel->dataList->size()) : 0;
}

bool PhotoLiveViewController::isOwnLine(const LiveTalkItem &line) const
{
    const QString uid = Preferences::instance().string(QStringLiteral("UID"));
    // An empty stored UID matches nothing, so with no UID no line is drawn as the reader's own,
    // even one whose uid is empty.
    return !uid.isEmpty() && line.uid == uid;
}

QString PhotoLiveViewController::postAuthorText(const LiveDataItem &post) const
{
    // Missing fields fall back to fixed texts.
    return post.author ? ShownText::bounded(*post.author) : QStringLiteral("主持人");
}

QString PhotoLiveViewController::postSourceText(const LiveDataItem &post) const
{
    return post.Source ? ShownText::bounded(*post.Source) : QStringLiteral("来源：栖屿");
}

QString PhotoLiveViewController::postTimeText() const
{
    // Every post shows the room's ptime, not the post's own pubtime. Without ptime it shows
    // today's date.
    if (m_liveModel && m_liveModel->ptime)
        return liveDateOf(m_liveModel->ptime);
    return liveDate(QDateTime::currentDateTime());
}

QString PhotoLiveViewController::chatHeadText(const LiveTalkItem &line)
{
    // A line without a username has an empty head text.
    return line.username ? QStringLiteral("用户:%1").arg(ShownText::bounded(*line.username)) : QString();
}

QString PhotoLiveViewController::chatTimeText(const LiveTalkItem &line)
{
    return line.pubtime ? liveDateOf(line.pubtime) : QString();
}

PhotoLiveViewController::PostLayout PhotoLiveViewController::postLayout(const LiveDataItem &post) const
{
    // const_cast is needed because view() is not const.
    const int w = const_cast<PhotoLiveViewController *>(this)->view()->width();
    const QPixmap arrow = LivePictures::named(QStringLiteral("popleft"));
    PostLayout l;
    l.textHeight = int(std::floor(liveTextHeight(liveShown(post.content), Fonts::system(16), w - 130)));
    // h0 comes from the raw content, so a post with empty content gets no text height in its
    // bubble.
    const int h0 = liveText(post.content).isEmpty() ? 0 : l.textHeight;
    l.hasPicture = post.picurl && !post.picurl->isEmpty();
    l.arrowX = 50;
    const int bw = int(0.7 * w);
    // Below a picture the text line starts at 205, past the 200 points the bubble keeps for the
    // picture; a parent clips what runs outside it here, so such a bubble and its row grow by
    // what the text line needs.
    const int below = l.hasPicture && h0 > 0 ? 20 : 0;
    // For example, with w=375 the bubble is bw=262 wide and starts at x=56 with the 6-point arrow.
    // A 40-high text without a picture gives a bubble 75 high and a 100-point row. With a picture,
    // the same text gives a bubble 260 high and a 280-point row.
    l.bubble = QRect(50 + Images::pointSize(arrow).width(), 15, bw, h0 + (l.hasPicture ? 200 + below : 35));
    l.headLine = QRect(5, 5, bw / 2, 15);
    l.timeLine = QRect(5 + bw / 2, 5, bw / 2 - 15, 15);
    l.picture = l.hasPicture ? QRect(0, 25, bw, 175) : QRect();
    l.text = QRect(5, l.hasPicture ? 205 : 25, bw - 10, h0 + 15);
    // The row adds the measured textHeight even when h0 is 0; h0 sizes only the bubble and the
    // text frame.
    l.rowHeight = l.textHeight + (l.hasPicture ? 210 + (below ? below + 10 : 0) : 60);
    return l;
}

PhotoLiveViewController::ChatLayout PhotoLiveViewController::chatLayout(const LiveTalkItem &line) const
{
    const int w = const_cast<PhotoLiveViewController *>(this)->view()->width();
    ChatLayout l;
    l.own = isOwnLine(line);
    const QSize arrow = Images::pointSize(LivePictures::named(l.own ? QStringLiteral("popright") : QStringLiteral("popleft")));
    const QString content = liveShown(line.content);
    // q measures the content in bold 16 at w-105 and sizes the bubble and text frame. The row
    // height below measures it in regular 16.
    const int q = int(liveTextHeight(content, Fonts::boldSystem(16), w - 105));
    const int bw = w - 70;
    // With w=375, the reader's own line has its avatar at x=325, its arrow at 314 (the 6-point
    // arrow less 5 more) and a 305-wide bubble from x=9. Others' lines have the avatar at 10, the
    // arrow at 50 and the bubble from x=56. Either arrow's top sits at y=32, half the avatar down.
    l.avatar = l.own ? QRect(w - 50, 15, 35, 35) : QRect(10, 15, 35, 35);
    const int arrowX = l.own ? l.avatar.x() - arrow.width() - 5 : 50;
    l.arrow = QRect(QPoint(arrowX, l.avatar.y() + l.avatar.height() / 2), arrow);
    // The reader's own bubble is 5 points taller than others'.
    l.bubble = l.own ? QRect(arrowX - bw, 20, bw, q + 35) : QRect(arrowX + arrow.width(), 20, bw, q + 30);
    l.headLine = QRect(5, 5, bw / 2, 20);
    l.timeLine = QRect(5 + bw / 2, 5, bw / 2 - 15, 20);
    l.text = QRect(7, 25, bw - 10, q + 5);
    l.rowHeight = int(liveTextHeight(content, Fonts::system(16), w - 105)) + 50;
    return l;
}

int PhotoLiveViewController::heightForRow(TableView *table, const IndexPath &index)
{
    if (table == chatTable())
        return chatLayout(_chatAarray.at(index.row)).rowHeight;
    // News rows assume a room with a post list; numberOfRows returns 0 otherwise, so no rows are
    // asked for.
    return postLayout(m_liveModel->dataList->at(index.row)).rowHeight;
}

TableViewCell *PhotoLiveViewController::cellForRow(TableView *table, const IndexPath &index)
{
    TableViewCell *cell = table->dequeueReusableCell(kLiveCellId);
    // Rebuilt for every row: nothing of the previous row stays.
    qDeleteAll(cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    QWidget *content = cell->contentView();
    const QFont small = Fonts::system(10);

    if (table == chatTable()) {
        const LiveTalkItem &line = _chatAarray.at(index.row);
        const ChatLayout l = chatLayout(line);
        liveAvatar(content, l.avatar, line.avatar);
        auto *arrow = new ImageView(LivePictures::named(l.own ? QStringLiteral("popright") : QStringLiteral("popleft")), content);
        arrow->setObjectName(l.own ? QStringLiteral("popright") : QStringLiteral("popleft"));
        arrow->setGeometry(l.arrow);
        QWidget *bubble = liveBubble(content, l.bubble);
        bubble->setObjectName(QStringLiteral("bubble"));
        liveLabel(bubble, l.headLine, small, kLiveGreyText, chatHeadText(line));
        liveLabel(bubble, l.timeLine, small, kLiveGreyText, chatTimeText(line))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label *text = liveLabel(bubble, l.text, Fonts::system(16), Qt::black, liveShown(line.content));
        text->setNumberOfLines(0);
        text->setLineBreakMode(Label::LineBreak::CharWrap);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setObjectName(QStringLiteral("text"));
        // The arrow goes above the bubble that was added after it, so the bubble's shadow does not
        // cover it.
        arrow->raise();
        return cell;
    }

    const LiveDataItem &post = m_liveModel->dataList->at(index.row);
    const PostLayout l = postLayout(post);
    liveAvatar(content, QRect(10, 10, 35, 35), post.face);
    const QFont nameFont = Fonts::system(11);
    // The author's name is centred in a 55-wide line under the avatar.
    liveLabel(content, QRect(0, 50, 55, 20), nameFont, Qt::black, postAuthorText(post))->setAlignment(Qt::AlignCenter);
    const QPixmap arrowPicture = LivePictures::named(QStringLiteral("popleft"));
    QWidget *bubble = liveBubble(content, l.bubble);
    bubble->setObjectName(QStringLiteral("bubble"));
    auto *arrow = new ImageView(arrowPicture, content);
    // The arrow sits at x=50, just left of the bubble, which starts at 50 plus the arrow's width.
    arrow->setGeometry(QRect(QPoint(l.arrowX, 27), Images::pointSize(arrowPicture)));
    liveLabel(bubble, l.headLine, small, kLiveGreyText, postSourceText(post));
    liveLabel(bubble, l.timeLine, small, kLiveGreyText, postTimeText())->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (l.hasPicture) {
        auto *picture = new ImageView(bubble);
        picture->setObjectName(QStringLiteral("picture"));
        picture->setGeometry(l.picture);
        picture->setContentMode(ImageView::ContentMode::AspectFit);
        picture->setImageUrl(*post.picurl, LivePictures::named(QStringLiteral("placeholder")));
    }
    Label *text = liveLabel(bubble, l.text, Fonts::system(16), Qt::black, liveShown(post.content));
    text->setNumberOfLines(0);
    text->setLineBreakMode(Label::LineBreak::CharWrap);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setObjectName(QStringLiteral("text"));
    return cell;
}

void PhotoLiveViewController::didSelectRow(TableView *, const IndexPath &)
{
    QWidget *root = view();
    // Tapping any row animates the root view's position back to (0,0) over RowTapMs.
    Animator::animate(RowTapMs, root, "pos", QPoint(0, 0));
}

// Posting ---------------------------------------------------------------------------------------

void PhotoLiveViewController::messageInputViewSendText(UIMessageInputView *, const QString &text)
{
    exitEdit();
    // A send while a post is under way is dropped after the edit ends.
    if (m_posting)
        return;
    m_posting = true;
    commentBtn()->setEnabled(false);
    // The overlay is held through a QPointer, so if it is already gone the later delete gets a
    // null pointer and does nothing.
    QPointer<HudOverlay> progress(HudOverlay::showProgress(view()));
    const QString newsid = _newsid, classid = _classid, token = storedToken();
    QPointer<PhotoLiveViewController> self(this);
    Dispatch::network([self, progress, newsid, classid, text, token] {
        const CommenReturnData reply = request_AddLiveComment(newsid, classid, text, token);
        Dispatch::main([self, progress, text, reply] {
            // The overlay is removed even when the controller no longer exists.
            delete progress.data();
            if (self)
                self->postAnswered(text, reply);
        });
    });
}

void PhotoLiveViewController::postAnswered(const QString &text, const CommenReturnData &reply)
{
    m_posting = false;
    commentBtn()->setEnabled(true);
    // On failure, the server's message is shown and the text goes back into the input bar.
    if (!reply.succeeded()) {
        auto *alert = new AlertView(QStringLiteral("提示"), reply.message, QStringLiteral("确定"));
        alert->show(view());
        // The line stays in the bar for another try.
        if (inputView())
            inputView()->restoreUnsentText(text);
        return;
    }
    exitEdit();
    if (UIMessageInputView *bar = inputView()) {
        bar->clearSentText(text);
        bar->getAddCommentBtn()->setTitleColor(ColorHelper::colorWithHexString(UIMessageInputView::SendTitleColor));
        bar->getAddCommentBtn()->setBackgroundColor(ColorHelper::colorWithHexString(UIMessageInputView::SendBackgroundColor));
    }
    // After a post, the chat fetch is queued with priority and puts the new lines on top without
    // the red point.
    fetchChat(ChatMode::AfterPost);
}

// Favourite and share ---------------------------------------------------------------------------

void PhotoLiveViewController::readFavourite()
{
    // The room counts as a favourite exactly when a stored record exists for this classid, newsid
    // and FavouriteType.
    m_isCollected = NewsDetailCollectDao::getNewsDetailByClassid(_classid, _newsid, FavouriteType).has_value();
    showCollected();
}

void PhotoLiveViewController::showCollected()
{
    // The button may not exist, so the state is kept in m_isCollected either way.
    if (collectBtn())
        collectBtn()->setSelected(m_isCollected);
}

void PhotoLiveViewController::collectAction()
{
    Analytics::current().event(QStringLiteral("ClickNewsCollect"));
    if (m_isCollected) {
        NewsDetailCollectDao::deleteNewsDetailByClassid(_classid, _newsid);
        m_isCollected = false;
        ApplicationUtils::showToast(view(), QStringLiteral("取消收藏成功"));
    } else {
        // The favourite is stored with m_title, which stays empty until a room with a title has
        // filled the header.
        NewsDetailCollectDao::saveNewsDetail(QJsonValue(), _classid, _newsid, FavouriteType, FavouriteType, m_title,
                                             QString());
        m_isCollected = true;
        ApplicationUtils::showToast(view(), QStringLiteral("收藏成功"));
    }
    showCollected();
}

void PhotoLiveViewController::shareAction()
{
    Analytics::current().event(QStringLiteral("ShareLive"));
    const QString link = m_liveModel ? liveText(m_liveModel->shareurl) : QString();
    // Only a web address goes out as a link; the copy entry copies the text as the server gave it.
    const QString openable = WebAddress::isOpenable(link) ? link : QString();
    ShareSheet::Content content;
    content.text = m_title;
    content.title = m_title;
    content.image = PageShare::appPicture();
    content.url = openable;
    content.defaultUrl = openable;
    content.copyText = link;
    ShareSheet::show(content, view());
}
