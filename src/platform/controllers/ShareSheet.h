#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// The social-sharing sheet: a panel of services that slides up from the bottom of the app window.
// Entries, in order: WeChat chat, WeChat moments, Sina Weibo, QQ, Qzone, SMS and "拷贝链接"; the
// WeChat and QQ entries show only when those programs are installed (SocialApps). A service whose
// program is there records the request (sentRequests()), as nothing can really be sent from here;
// one that cannot work on this device (no Weibo program, no text messages) tells the reader so in
// an alert, so no tap goes unanswered. Text messages go to the SMS composer when it can send;
// copying the link really copies and confirms with an alert. Choosing or cancelling closes the
// sheet, which then deletes itself.
class ShareSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Service { WechatSession, WechatTimeline, Sina, QQ, Qzone, Sms, CopyLink };
    static constexpr int SlideMs = 300;

    struct Content {
        QString text;        // the share text
        QString title;       // title of the shared link (WeChat and QQ entries)
        QImage image;        // may be null
        QString url;         // link of the WeChat and QQ entries
        QString defaultUrl;  // link of the other services; none when empty
        QString copyText;    // what "拷贝链接" copies
    };
    struct Request {
        Service service;
        Content content;
    };

    // Shows a sheet over the window of `host` (the app window when null).
    static ShareSheet *show(const Content &content, QWidget *host = nullptr);
    ~ShareSheet() override;

    const Content &content() const { return m_content; }
    // The entries shown, in order.
    QList<Service> services() const { return m_services; }
    static QString titleOf(Service service);
    // As a tap on the entry (nothing when it is not shown) or on "取消".
    void choose(Service service);
    void cancel();

    // A share started without the sheet (an article page's own share icons); recorded as a
    // chosen entry is, or answered with the notice when the service cannot work here.
    static void shareDirectly(Service service, const Content &content, QWidget *host = nullptr);

    // Whether `service` can be used on this device: the social services need their programs,
    // text messages a composer that can send; copying always works.
    static bool isAvailable(Service service);
    // What the reader is told when `service` cannot be used here.
    static QString unavailableText(Service service);
    // The alert with that text, over `host`'s window (the app window when null).
    static void showUnavailable(Service service, QWidget *host = nullptr);

    static QList<ShareSheet *> visibleSheets();
    static const QList<Request> &sentRequests();
    static void clearSentRequests();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit ShareSheet(const Content &content);
    void build();
    void close();
    static void send(Service service, const Content &content, QWidget *host);

    Content m_content;
    QList<Service> m_services;
    QWidget *m_panel = nullptr;
    bool m_closing = false;
};
