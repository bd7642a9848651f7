#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class WebView;

// Where the reader is in an app-built page, kept across a rebuild of the same page (a new text
// size): the innermost element at the top edge of the view, by its position among the page's
// elements, and how far into it the view starts. The page is built anew from the same parts, so
// the same element stands for the same part of the text.
namespace PagePlace {

// A script whose value is the place, or null at the very top of the page.
QString captureScript();
// A script that scrolls a freshly loaded page back to `place` (a value of captureScript()).
// Empty when the place is no place.
QString restoreScript(const QVariant &place);


// The place of a screen's page kept across one rebuild: taken as the reader starts to change the
// text size, put back once the page built anew has loaded (and stands at its size). An answer of
// the page that comes after a later take or forget is dropped.
class Keeper
{
public:
    // Takes the place `page` stands at now; with no page, only forgets the one taken before.
    void take(WebView *page);
    // Forgets the place taken (another page starts at its top).
    void forget() { take(nullptr); }
    // The next page that loads is put back at the place taken.
    void restoreOnNextLoad() { m_state->restore = true; }
    // A page has loaded: puts it back at the place taken, when asked to, once.
    void loadFinished(WebView &view);

private:
    struct State
    {
        std::optional<QVariant> place;
        quint64 generation = 0;
        bool restore = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}
