#include "detail/BuiltPage.h"

#include "detail/HandleNewsDetail.h"
#include "platform/ui/WebView.h"
#include "ui/EaseBlankPageView.h"
#include "ui/ViewCommon.h"

namespace BuiltPage {

namespace {
void showNotice(WebView &web, bool shown)
{
    // With data to show, the overlay goes whatever its kind.
    ViewCommon::configBlankPage(&web, EaseBlankPageView::PageNotShownKind, !shown, false);
}
}

void load(WebView &web, const QString &html)
{
    showNotice(web, false);
    web.loadHtml(html, HandleNewsDetail::pageBaseUrl());
    if (html.isEmpty())
        showNotice(web, true);
}

void loadFailed(WebView &web)
{
    if (web.documentFailed())
        showNotice(web, true);
}

}
