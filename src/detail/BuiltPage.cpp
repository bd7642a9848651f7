#include "detail/BuiltPage.h"

#include "detail/HandleNewsDetail.h"
#include "platform/ui/WebView.h"
#include "ui/EaseBlankPageView.h"
#include "ui/ViewCommon.h"

namespace BuiltPage {

namespace {
void showNotice(WebView &web)
{
    ViewCommon::configBlankPage(&web, EaseBlankPageView::PageNotShownKind, false, false);
}
}

void load(WebView &web, const QString &html)
{
    ViewCommon::configBlankPage(&web, 4, true, false);
    web.loadHtml(html, HandleNewsDetail::pageBaseUrl());
    if (html.isEmpty())
        showNotice(web);
}

void loadFailed(WebView &web)
{
    if (web.documentFailed())
        showNotice(web);
}

}
