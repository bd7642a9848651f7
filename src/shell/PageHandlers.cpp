/*
 * Builds the script-bridge handlers that the page screens share, and the step that tears a page
 * view down. The handlers capture a raw bridge pointer and read its page address when called, so
 * they must not outlive that bridge.
 */
#include "shell/PageHandlers.h"

#include "shell/PageShare.h"
#include "shell/PageUserInfo.h"

#include <QWidget>

namespace PageHandlers {

BridgeCore::Handler userInfoForVote(const BridgeCore *bridge)
{
    return [bridge](const QJsonValue &, const BridgeCore::Reply &reply) {
        reply(PageUserInfo::userJson(bridge->pageUrl()));
    };
}

bool actsForApp(const BridgeCore &bridge) { return PageUserInfo::isTrustedPage(bridge.pageUrl()); }

BridgeCore::Handler share(const BridgeCore *bridge, QWidget *host, bool pagePicture)
{
    QPointer<QWidget> target(host);
    return [bridge, target, pagePicture](const QJsonValue &data, const BridgeCore::Reply &reply) {
        if (!actsForApp(*bridge))
            return;
        const PageShare::Fields fields = PageShare::parse(data);
        ShareSheet::Content content;
        content.text = PageShare::text(fields.des, fields.url);
        content.title = fields.title;
        content.url = fields.url;
        content.copyText = fields.url;
        // The empty reply is sent only once the sheet has been shown.
        PageShare::present(target, content, pagePicture ? fields.img : QString(),
                           [reply] { reply(QJsonValue(QJsonValue::Undefined)); });
    };
}

bool answerUserInfo(const BridgeCore &bridge, const BridgeCore::Reply &reply)
{
    const QUrl page = bridge.pageUrl();
    // Only a trusted page with no signed-in reader is made to wait; every other case is answered
    // now.
    if (!PageUserInfo::isSignedIn() && PageUserInfo::isTrustedPage(page))
        return false;
    reply(PageUserInfo::userJson(page));
    return true;
}

void discard(QPointer<WebView> &view, std::unique_ptr<BridgeCore> &bridge)
{
    if (!view)
        return;
    // Blanks the page and frees the bridge, then clears the delegate, hides the view and unparents
    // it. deleteLater defers the deletion to the event loop, and nulling the pointer makes a
    // repeat call do nothing.
    view->loadHtml(QString());
    bridge.reset();
    view->setDelegate(nullptr);
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    view = nullptr;
}

}
