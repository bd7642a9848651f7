#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QPointer>
#include <QString>

#include <memory>

class BridgeCore;
class Button;

// The in-app page of an outside or partner address: a page view under the status bar and a
// toolbar (back, forward, share, refresh, close). Partner pages reach the app through the script
// bridge for the signed-in reader, the city, a share sheet and an outside link; after a sign-in
// they started, the screen calls their "LoginBack".
class ZaravevViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
    // Openers that make the screen by class name set these by name.
    Q_PROPERTY(QString urllink MEMBER urllink)
    Q_PROPERTY(QString pushtype MEMBER pushtype)
    Q_PROPERTY(QString titleName MEMBER titleName)
public:
    static constexpr int BackTag = 999;
    static constexpr int ForwardTag = 1000;
    static constexpr int ShareTag = 1001;
    static constexpr int RefreshTag = 1002;
    static constexpr int CloseTag = 1003;
    static constexpr int ToolbarHeight = 44;

    struct Location {
        double latitude = 0;
        double longitude = 0;
    };

    explicit ZaravevViewController(QObject *parent = nullptr);
    ~ZaravevViewController() override;

    // Set by the creator before the screen is shown.
    QString urllink;
    QString titleName;   // default body of the share text
    QString pushtype;    // "1" presented, "2" opened from the launch advert, else pushed
    QString shareType;
    Location location;
    QString cityname;

    WebView *webV() const { return m_web; }
    BridgeCore *bridge() const { return m_bridge.get(); }
    QWidget *barView() const { return m_bar; }
    Button *toolbarButton(int tag) const;
    bool paperTag() const { return m_paperTag; }
    bool logintag() const { return m_logintag; }
    QString shareUrl() const { return m_shareUrl; }
    QString webTitle() const { return m_webTitle; }

    // The toolbar's actions by button tag; other tags do nothing.
    void replyToToolBarAction(int tag);
    void shareAction();

    static QString userAgentText();

    // WebViewDelegate: the bridge passes the view's load events on.
    void didStartLoad(WebView &view) override;
    void didFinishLoad(WebView &view) override;
    void didFailLoad(WebView &view, const QString &error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void loadExamplePage();
    void registerHandlers();
    void updateHistoryButtons(WebView &view);
    void closePage();
    void showShareSheet(const QString &address, const QString &title, const QString &location);
    QUrl pageUrl() const;

    QPointer<WebView> m_web;
    std::unique_ptr<BridgeCore> m_bridge;
    QWidget *m_bar = nullptr;
    QString m_webTitle;
    QString m_shareUrl;
    QString m_shareContent;
    QString m_shareImageUrl;
    bool m_paperTag = false;
    bool m_logintag = false;
    bool m_titledByPage = false; // its title is the page's own
};
