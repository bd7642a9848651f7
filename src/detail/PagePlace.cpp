/*
 * Builds the two page scripts that capture and restore the reader's scroll place, and keeps one
 * captured place across a page rebuild. Keeper::take runs the capture script and stores its answer
 * in shared state, tagged with a generation. Once restoreOnNextLoad has armed it, loadFinished
 * turns that answer into the restore script and runs it when the page is laid out. The generation
 * count and a weak pointer drop a late answer from an earlier take, or one that arrives after the
 * keeper is gone.
 */
#include "detail/PagePlace.h"

#include "platform/pageengine/WebView.h"

#include <QVariantList>

#include <cmath>
#include <utility>

namespace PagePlace {

QString captureScript()
{
    // The loop keeps the last element, in document order, whose box crosses the top edge. Its part
    // is how far down that box the view starts: a top of -30 on a 120-high box gives 0.25. When no
    // box crosses the edge, index -1 carries the scroll offset as a fraction of the whole page
    // height.
    return QStringLiteral(
        "(function () {"
        " if (!document.body || window.scrollY <= 0) return null;"
        " var all = document.body.getElementsByTagName('*'), at = -1, part = 0;"
        " for (var i = 0; i < all.length; ++i) {"
        "  var r = all[i].getBoundingClientRect();"
        "  if (r.height > 0 && r.top <= 0 && r.bottom > 0) { at = i; part = -r.top / r.height; }"
        " }"
        " if (at < 0) return [-1, window.scrollY / Math.max(1, document.documentElement.scrollHeight)];"
        " return [at, part];"
        "})()");
}

QString restoreScript(const QVariant &place)
{
    const QVariantList parts = place.toList();
    // Anything but a two-entry list of a whole number and a fraction from 0 to 1 gives an empty
    // script, so nothing runs.
    if (parts.size() != 2)
        return QString();
    bool indexRead = false, partRead = false;
    const int index = parts[0].toInt(&indexRead);
    const double part = parts[1].toDouble(&partRead);
    if (!indexRead || !partRead || !std::isfinite(part) || part < 0 || part > 1)
        return QString();
    // Only numbers the app wrote itself go into the script.
    return QStringLiteral(
               "(function (at, part) {"
               " if (!document.body) return;"
               " var e = at >= 0 ? document.body.getElementsByTagName('*')[at] : null;"
               " if (!e) { window.scrollTo(0, part * document.documentElement.scrollHeight); return; }"
               " var r = e.getBoundingClientRect();"
               " window.scrollTo(0, window.scrollY + r.top + part * r.height);"
               "})(%1, %2)")
        .arg(index)
        .arg(part, 0, 'g', 10);
}


void Keeper::take(WebView *page)
{
    // The generation is raised first, so an answer still pending from an earlier take no longer
    // matches. The old place and restore request are dropped even when no page is given.
    const quint64 generation = ++m_state->generation;
    m_state->place.reset();
    m_state->restore = false;
    if (!page)
        return;
    page->evaluate(captureScript(), [state = std::weak_ptr<State>(m_state), generation](const QVariant &place) {
        if (const auto s = state.lock(); s && generation == s->generation)
            s->place = place;
    });
}

void Keeper::loadFinished(WebView &view)
{
    // std::exchange clears the request, so a place is put back on one load only.
    if (!std::exchange(m_state->restore, false) || !m_state->place)
        return;
    if (const QString restore = restoreScript(*m_state->place); !restore.isEmpty())
        view.evaluateWhenLaidOut(restore);
}

}
