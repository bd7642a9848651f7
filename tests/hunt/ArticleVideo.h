#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>

class GeneralNewsDetailsController;

// A reader's way to an article's video, walked once before the random walk when the pages are the
// real engine's: the article with the video is pushed over the news list, its video's picture is
// clicked with the mouse where the page shows it, the video plays in its process, Escape closes
// the player (no video process is left) and then the article. Each stage waits for what it awaits,
// the page engine or the video process, once it has happened, within the patience of a real
// process; one that does not come ends the journey with what it waited for.
class ArticleVideo : public QObject
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString &line)>;
    // The article with the video, its column, and how much of it must have played.
    static constexpr const char *ArticleId = "2361004";
    static constexpr const char *ColumnId = "2361";
    static constexpr int PlayedPictures = 25;
    static constexpr int PatienceMs = 120000;

    explicit ArticleVideo(Log log, QObject *parent = nullptr);
    void start();

signals:
    // `failed` names the stage that did not come; empty when the journey went through.
    void finished(const QString &failed);

private:
    enum class Stage { MainScreen, PageReady, PictureFound, Playing, PlayerClosed, ArticleLeft, Done };
    void look();
    void enter(Stage stage, const QString &what);
    void askWherePictureIs();
    void clickPicture();
    void fail(const QString &what);

    Log m_log;
    QTimer m_looks;
    QElapsedTimer m_waiting;
    Stage m_stage = Stage::MainScreen;
    QString m_awaited;
    QPointer<GeneralNewsDetailsController> m_article;
    QRect m_picture; // in the page view's pixels
    bool m_asking = false;
    // The player the click opened, and what its video showed: the clip is short, and a player
    // closes itself at the video's end, so what it showed is heard as it shows it.
    QPointer<QObject> m_player;
    int m_pictures = 0;
    bool m_ended = false;
    QString m_failure;
};
