#pragma once

#include "net/CommenReturnData.h"
#include "net/models/LiveModel.h"
#include "participation/ChatViewController.h"
#include "platform/core/Scheduler.h"

#include <optional>

#include "platform/widgets/Label.h"

// The photo-and-text live room of the item `_newsid` in column `_classid`: the room's title,
// description and state in the head, the host posts on the first page and the audience chat on
// the second, both polled every 20 s while the room is on screen; the reader posts chat lines,
// keeps the room as a local favourite ("newslive") and shares it.
//
// Every request runs on the network pool and is applied on the main thread; one poll is under
// way at a time, and a reply that comes back after the room has closed changes nothing. The
// poll stops while another screen covers the room and starts again when it shows.
class PhotoLiveViewController : public ChatViewController
{
    Q_OBJECT
    Q_PROPERTY(QString _classid MEMBER _classid)
    Q_PROPERTY(QString _newsid MEMBER _newsid)
public:
    static constexpr int PollMs = 20000;
    static constexpr int RowTapMs = 200;
    static inline const QString PageText = QStringLiteral("0");
    static inline const QString SizeText = QStringLiteral("50");
    static inline const QString FavouriteType = QStringLiteral("newslive");
    static inline const QString NavTitle = QStringLiteral("直播间");

    using Text = std::optional<QString>;

    explicit PhotoLiveViewController(QObject *parent = nullptr);
    ~PhotoLiveViewController() override;

    QString _classid;
    QString _newsid;

    // The three requests; each blocks its calling thread. Fields given as nothing are left out of
    // the form (the type is never sent).
    static std::optional<LiveModel> request_LiveData(const Text &newsid, const Text &classid, const Text &page,
                                                     const Text &size, const Text &type, const Text &lastid,
                                                     const Text &token);
    static QList<LiveTalkItem> request_LiveTalkData(const Text &newsid, const Text &classid, const Text &page,
                                                    const Text &size, const Text &type, const Text &lastid);
    static CommenReturnData request_AddLiveComment(const QString &newsid, const QString &classid, const QString &text,
                                                   const QString &token);
    // Now, as whole seconds since 1970.
    static QString dateNowToTimestamp();
    static std::optional<LiveModel> dictToModel_LiveData(const std::optional<QJsonValue> &reply);
    static QList<LiveTalkItem> dictToModel_LiveTalkData(const std::optional<QJsonValue> &reply);
    static CommenReturnData dictToModel_CommenReturnData(const std::optional<QJsonValue> &reply);

    // The poll tick (also run by the timer).
    void timerFired();
    bool isPolling() const;
    bool isTickInFlight() const { return m_tickInFlight; }

    const std::optional<LiveModel> &liveModel() const { return m_liveModel; }
    bool isFirst() const { return m_isFirst; }
    bool isChatFirst() const { return m_isChatFirst; }
    QString chatid() const { return m_chatid; }
    QString roomTitle() const { return m_title; }
    bool isCollected() const { return m_isCollected; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *descriptionLabel() const { return m_descriptionLabel; }
    ImageView *badge() const { return m_badge; }
    QString badgeName() const { return m_badgeName; }

    void collectAction() override;
    void shareAction() override;
    void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) override;

    // Tables.
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

    // Row geometry, for the cells and for tests.
    struct PostLayout {
        int textHeight = 0; // h
        bool hasPicture = false;
        QRect bubble, headLine, timeLine, picture, text;
        int arrowX = 0;
        int rowHeight = 0;
    };
    struct ChatLayout {
        bool own = false;
        QRect avatar, arrow, bubble, headLine, timeLine, text;
        int rowHeight = 0;
    };
    PostLayout postLayout(const LiveDataItem &post) const;
    ChatLayout chatLayout(const LiveTalkItem &line) const;
    // The texts a row shows.
    QString postAuthorText(const LiveDataItem &post) const;
    QString postSourceText(const LiveDataItem &post) const;
    QString postTimeText() const;
    static QString chatHeadText(const LiveTalkItem &line);
    static QString chatTimeText(const LiveTalkItem &line);
    bool isOwnLine(const LiveTalkItem &line) const;

protected:
    void createViews() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void teardown() override;

private:
    struct RoomRead;
    static QString storedToken();
    void startFirstLoad();
    void applyFirstLoad(const std::optional<LiveModel> &room, const QList<LiveTalkItem> &chat);
    void fillHead(const LiveModel &room);
    void applyTick(const std::optional<LiveModel> &room, bool askedWholeRoom);
    // Asks for the chat since `chatid`; lines go on top. A request under way is followed by one
    // more, so a line posted meanwhile is not missed.
    enum class ChatMode { Tick, AfterPost };
    void fetchChat(ChatMode mode);
    void applyChat(const QList<LiveTalkItem> &lines, ChatMode mode);
    void postAnswered(const QString &text, const CommenReturnData &reply);
    void startTimer();
    void stopTimer();
    void readFavourite();
    void showCollected();

    std::optional<LiveModel> m_liveModel;
    Scheduler::TaskId m_connectionTimer = 0;
    bool m_isFirst = true;
    bool m_isChatFirst = true;
    QString m_chatid = QStringLiteral("0");
    QString m_title;
    bool m_isCollected = false;
    QString m_badgeName;

    bool m_firstLoadDone = false;
    bool m_tickInFlight = false;
    bool m_chatInFlight = false;
    std::optional<ChatMode> m_chatAgain;
    bool m_posting = false;

    QPointer<Label> m_titleLabel;
    QPointer<Label> m_descriptionLabel;
    QPointer<ImageView> m_badge;
};
