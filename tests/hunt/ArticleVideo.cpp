/*
 * Drives a scripted journey through the app from a 100 ms polling timer. On each tick, look checks
 * the current stage and acts once what it awaits is in place; enter then moves to the next stage
 * and restarts the wait clock. The journey pushes the article over the navigation root and waits
 * for the page engine to lay the page out. It asks the page by script where the picture's box is,
 * clicks its centre in window coordinates, and counts the pictures the movie player reports.
 * Escape then closes the player and after it the article. A stage that outlasts PatienceMs, or an
 * article that vanishes mid-way, ends the journey through fail; finished with an empty string
 * means success.
 */
#include "ArticleVideo.h"

#include "RandomWalk.h"

#include "detail/GeneralNewsDetailsController.h"
#include "detail/VideoPlayerViewController.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/player/MoviePlayer.h"
#include "shell/ClassRegistry.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

ArticleVideo::ArticleVideo(Log log, QObject *parent)
    : QObject(parent)
    , m_log(std::move(log))
{
    // Nothing polls until start runs the timer; look is the only work the timer does.
    m_looks.setInterval(100);
    connect(&m_looks, &QTimer::timeout, this, &ArticleVideo::look);
}

void ArticleVideo::start()
{
    enter(Stage::MainScreen, QStringLiteral("the news list, to open the article over"));
    m_looks.start();
}

void ArticleVideo::enter(Stage stage, const QString &what)
{
    m_stage = stage;
    m_awaited = what;
    // Restarting m_waiting gives each stage its own budget, e.g. 120000 ms shown as 120 s in the
    // failure text, and clearing m_asking lets PictureFound ask afresh.
    m_waiting.start();
    m_asking = false;
    if (stage != Stage::Done)
        m_log(QStringLiteral("article video: awaits %1").arg(what));
}

void ArticleVideo::fail(const QString &what)
{
    // Stopping the timer before emitting means no further look runs after a failure, while m_stage
    // stays where it failed.
    m_looks.stop();
    emit finished(what);
}

void ArticleVideo::look()
{
    AppWindow *window = AppWindow::existing();
    // m_article is a QPointer that becomes null when the controller is destroyed; ArticleLeft is
    // exempt because there its going away is the success condition.
    if (m_stage != Stage::MainScreen && m_stage != Stage::ArticleLeft && !m_article)
        return fail(QStringLiteral("the article screen, which went while %1 was awaited").arg(m_awaited));
    if (m_waiting.elapsed() > PatienceMs)
        return fail(QStringLiteral("%1 (%2 s)").arg(m_awaited).arg(PatienceMs / 1000));
    switch (m_stage) {
    case Stage::MainScreen: {
        NavigationController *nav = nullptr;
        // A presented controller anywhere in the shown chain means something covers the list, so
        // this tick waits; only the first NavigationController found is kept for the push.
        for (ViewController *vc : RandomWalk::shownChain()) {
            if (vc->presentedViewController())
                return;
            if (auto *found = qobject_cast<NavigationController *>(vc); found && !nav)
                nav = found;
        }
        // The push happens only over a visible window, with the stack holding just its root and no
        // transition running.
        if (!window || !window->isVisible() || !nav || nav->viewControllers().size() != 1 || nav->isTransitioning())
            return;
        m_article = qobject_cast<GeneralNewsDetailsController *>(
            ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
        if (!m_article)
            return fail(QStringLiteral("an article screen from the registry"));
        // The first-use text-size guide takes an article's first tap wherever it falls, as it says
        // ("轻点任意处关闭"); whether it showed depended on what the walk had opened before. This
        // walk is of the video: the guide has its own tests.
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        m_article->setProperty("newsid", QString::fromLatin1(ArticleId));
        m_article->setProperty("classid", QString::fromLatin1(ColumnId));
        m_log(QStringLiteral("article video: open the article %1").arg(QLatin1StringView(ArticleId)));
        nav->pushViewController(m_article, false);
        enter(Stage::PageReady, QStringLiteral("the article's page, ready in the page engine"));
        return;
    }
    case Stage::PageReady:
        if (m_article->details() && m_article->javascriptBridge()->pageReady() && m_article->web()) {
            // The engine brings a new page to its zoom in its own time: where the picture stands is
            // read once the page stands at the size it is shown at.
            m_article->web()->evaluateWhenLaidOut(QStringLiteral("window.huntLaidOut = true"));
            enter(Stage::PictureFound, QStringLiteral("the video's picture, laid out on the page"));
        }
        return;
    case Stage::PictureFound:
        // m_asking keeps one script evaluation outstanding at a time; the callback clears it, so a
        // null answer leads to a new question on the next tick.
        if (!m_asking)
            askWherePictureIs();
        return;
    case Stage::Playing: {
        VideoPlayerViewController *player = m_article->videoPlayer();
        MoviePlayer *movie = player ? player->player() : nullptr;
        // Handlers are attached once per distinct MoviePlayer; qMax keeps m_pictures from going
        // down, whether it is updated from signals or from the poll below.
        if (movie && movie != m_player) {
            m_player = movie;
            const auto seen = [this, movie] { m_pictures = qMax(m_pictures, movie->picturesShown()); };
            connect(movie, &MoviePlayer::pictureChanged, this, seen);
            connect(movie, &MoviePlayer::ended, this, [this, seen] {
                seen();
                m_ended = true;
            });
            connect(movie, &MoviePlayer::failed, this, [this](MoviePlayer::Failure failure) {
                m_failure = QStringLiteral("failed (%1)").arg(int(failure));
            });
        }
        if (movie)
            m_pictures = qMax(m_pictures, movie->picturesShown());
        if (!m_failure.isEmpty())
            return fail(QStringLiteral("%1: the video %2").arg(m_awaited, m_failure));
        // With 25 pictures counted and the player still present, Escape closes it; a clip that
        // ended by itself is accepted by the next branch instead.
        if (m_pictures >= PlayedPictures && player && !m_ended) {
            m_log(QStringLiteral("article video: %1 pictures shown; Escape").arg(m_pictures));
            QTest::keyClick(window, Qt::Key_Escape);
            enter(Stage::PlayerClosed, QStringLiteral("the player closed and its video process ended"));
        } else if (m_pictures >= PlayedPictures && m_ended) {
            m_log(QStringLiteral("article video: %1 pictures shown, played to its end").arg(m_pictures));
            enter(Stage::PlayerClosed, QStringLiteral("the player closed by itself and its video process ended"));
        } else if (m_player.isNull() && !player && m_pictures > 0) {
            return fail(QStringLiteral("%1: the player went after %2 pictures").arg(m_awaited).arg(m_pictures));
        }
        return;
    }
    case Stage::PlayerClosed:
        // The article is left only once its player controller is gone and no video process is
        // still running.
        if (!m_article->videoPlayer() && MoviePlayer::processesRunning() == 0) {
            m_log(QStringLiteral("article video: the player is closed; Escape"));
            QTest::keyClick(window, Qt::Key_Escape);
            enter(Stage::ArticleLeft, QStringLiteral("the news list again"));
        }
        return;
    case Stage::ArticleLeft: {
        const QList<ViewController *> chain = RandomWalk::shownChain();
        // An empty shown chain is treated as not yet settled; success needs the article destroyed
        // or absent from a non-empty chain.
        if (!m_article || (!chain.isEmpty() && !chain.contains(m_article.data()))) {
            enter(Stage::Done, QString());
            m_looks.stop();
            m_log(QStringLiteral("article video: done"));
            emit finished(QString());
        }
        return;
    }
    case Stage::Done:
        return;
    }
}

void ArticleVideo::askWherePictureIs()
{
    m_asking = true;
    // The script answers later, so the callback checks that this object still exists and the stage
    // is still PictureFound before using the answer.
    QPointer<ArticleVideo> self(this);
    // The script returns null until huntLaidOut has been set by the evaluateWhenLaidOut call made
    // in PageReady, so the box is read only after layout.
    m_article->web()->evaluate(
        QStringLiteral("(function () { if (window.huntLaidOut !== true) return null;"
                       " var p = document.querySelector('[onclick=\"onclickimage(0)\"]');"
                       " if (!p) return null; var b = p.getBoundingClientRect();"
                       " return [b.left, b.top, b.width, b.height]; })()"),
        [self](const QVariant &answer) {
            if (!self || self->m_stage != Stage::PictureFound)
                return;
            self->m_asking = false;
            const QVariantList box = answer.toList();
            // A null or malformed answer leaves m_asking false, so the next look simply asks
            // again.
            if (box.size() != 4)
                return;
            self->m_picture = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()).toRect();
            self->clickPicture();
        });
}

void ArticleVideo::clickPicture()
{
    auto *engine = qobject_cast<EngineWebView *>(m_article->web());
    AppWindow *window = AppWindow::existing();
    if (!engine || !window)
        return fail(QStringLiteral("the article's page in the real page engine"));
    QWebEngineView *view = engine->engineView();
    // The box comes back in page units and is scaled by zoomFactor into view pixels: a box at
    // 10,100 sized 300×160 at zoom 1.5 has its centre at 240,270 and a scaled height of 240, well
    // over the 40 minimum.
    const double zoom = view->page()->zoomFactor();
    const QPoint centre(int((m_picture.x() + m_picture.width() / 2.0) * zoom),
                        int((m_picture.y() + m_picture.height() / 2.0) * zoom));
    if (m_picture.height() * zoom < 40 || !view->rect().contains(centre))
        return; // not in sight yet: asked again at the next look
    const QPoint at = view->mapTo(window, centre);
    m_log(QStringLiteral("article video: click the video's picture at %1,%2").arg(at.x()).arg(at.y()));
    // Press and release go to the window handle at the mapped point, with the release delayed 60
    // ms so they register as one click.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at, 60);
    enter(Stage::Playing, QStringLiteral("the video playing, %1 pictures shown by its process").arg(PlayedPictures));
}
