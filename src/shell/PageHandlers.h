#pragma once

#include "platform/pageengine/BridgeCore.h"

#include <QPointer>

#include <memory>

class QWidget;
class WebView;

// Script-bridge handlers and steps the web page screens share.
namespace PageHandlers {
// "getUserInfoForVote": the user record, signed in or not; never a sign-in.
BridgeCore::Handler userInfoForVote(const BridgeCore *bridge);
// The bridge's page is one of the group's own (see PageUserInfo::isTrustedPage): only those get
// to share, download or open screens through the app; other pages' requests are dropped unanswered.
bool actsForApp(const BridgeCore &bridge);
// "getshare": the share sheet for the page's fields over `host`, then a reply without data. The
// picture is the page's share_img when `pagePicture`, else always the app's. Only for the group's
// pages.
BridgeCore::Handler share(const BridgeCore *bridge, QWidget *host, bool pagePicture);
// The "getUserInfo" answer when one is due now: the reader is signed in, or the page is not the
// group's (no sign-in for those). False when the page waits for a sign-in.
bool answerUserInfo(const BridgeCore &bridge, const BridgeCore::Reply &reply);

// Empties the page view, detaches it and its bridge, and lets it go.
void discard(QPointer<WebView> &view, std::unique_ptr<BridgeCore> &bridge);
}
