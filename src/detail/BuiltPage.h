#pragma once

class WebView;
class QString;

// An article screen's page in its view. The page the app built loads at the pages' base address;
// one that cannot be built (no text) or shown (its load failed) leaves the empty-page overlay's
// notice over the view instead of a white page, until the next page loads, or, for one that
// failed, until it shows after all.
namespace BuiltPage {

void load(WebView &web, const QString &html);
// From the screen's didFailLoad: the notice when what failed was the page itself.
void loadFailed(WebView &web);
// From the screen's didFinishLoad: a page said not to show that shows after all (its load
// outlived its renderer) takes the notice's place.
void loadFinished(WebView &web);

}
