#pragma once

#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/WebView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ViewController;

// The page of the e-paper or the services tab: a web view with the script bridge answering
// `openurl` and `clickcount` (for the group's pages only, as every bridge), and the blank page with
// a reload button when the tab was built offline. The tab that owns it decides which analytics
// event an `openurl` sends. An `openurl` counts only as the answer to a reader's tap on the page:
// one per tap, none without.
class WebTabPage : public QObject
{
    Q_OBJECT
public:
    struct OpenUrl {
        QString title;
        QString address;
    };
    // "title@address" split at its first "@" (the address may hold "@" itself); nothing without
    // one.
    static std::optional<OpenUrl> splitOpenUrl(const QString &data);

    // `onOpenUrl` hears the title of every `openurl` (the data before its first "@", or all of
    // it) before anything opens.
    WebTabPage(QWidget *parent, const QRect &frame, const QString &address,
               std::function<void(const QString &title)> onOpenUrl, QObject *owner);
    ~WebTabPage() override;

    // Loads the address when the network is reachable, else lays the blank page over the view.
    void loadOrShowBlankPage();
    void load();
    bool showsBlankPage() const;
    // Taps the blank page's reload button.
    void reloadFromBlankPage();

    WebView *web() const { return m_web; }
    BridgeCore *bridge() const { return m_bridge.get(); }
    QString address() const { return m_address; }

    // Opens `address` with `title` in the in-app web page screen on the side-menu container's
    // navigation controller; nothing for an empty address.
    static ViewController *openPage(const QString &title, const QString &address);

private:
    QPointer<WebView> m_web;
    std::unique_ptr<BridgeCore> m_bridge;
    QString m_address;
};
