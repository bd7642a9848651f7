#include "detail/BuiltPage.h"

#include "detail/HandleNewsDetail.h"
#include "platform/pageengine/WebView.h"
#include "ui/EaseBlankPageView.h"
#include "ui/ViewCommon.h"

namespace BuiltPage {

namespace {
// Set on the view while the notice stands for a page that failed to show, which may show yet;
// a page with no text never does, and its notice stays over the blank document under it.
constexpr char NotShownProperty[] = "builtPageNotShown";

void showNotice(WebView &web, bool shown)
{
    // With data to show, the overlay goes whatever its kind.
    ViewCommon::configBlankPage(&web, EaseBlankPageView::PageNotShownKind, !shown, false);
}
}

void load(WebView &web, const QString &html)
{
    web.setProperty(NotShownProperty, false);
    showNotice(web, false);
    web.loadHtml(html, HandleNewsDetail::pageBaseUrl());
    if (html.isEmpty())
        showNotice(web, true);
}

void loadFailed(WebView &web)
{
    if (!web.documentFailed())
        return;
    web.setProperty(NotShownProperty, true);
    showNotice(web, true);
}

void loadFinished(WebView &web)
{
    if (web.documentFailed() || !web.property(NotShownProperty).toBool())
        return;
    web.setProperty(NotShownProperty, false);
    showNotice(web, false);
}

}
