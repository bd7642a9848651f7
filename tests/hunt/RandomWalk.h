#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>

class QWidget;
class QWindow;
class ViewController;

// A seeded walk of a reader's input over whatever the app shows: taps on visible enabled widgets,
// on random points and on the pictures of pages (the test double's), an article's video played, drags and swipes (lists, pagers, the column bar, pull to refresh), back
// swipes and back buttons, typing into text fields, tab switches, the left menu, and pushes
// dropped into the push inbox. Every `openEvery` steps it also opens the next screen of `screens`
// by class name, as the developer entry does, so that screens no random tap finds are walked
// too. One step per tick; every step is written to the log before it runs, so a run can be
// replayed from its seed and step count.
class RandomWalk : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        quint64 seed = 1;
        int stepMs = 80;     // between steps
        qint64 maxSteps = 0; // 0: until stopped
        QString pushInbox;   // where pushes are dropped
        QString serverBase;  // the stand-in server, for the addresses pushes carry
        QStringList screens; // registered class names to open, in order
        int openEvery = 0;   // steps between two of those openings; 0: none
    };
    using StepLog = std::function<void(const QString &line)>;

    RandomWalk(Options options, StepLog log, QObject *parent = nullptr);

    void start();
    void stop();
    qint64 steps() const { return m_step; }
    // Every screen class that has been on screen (the chain from the window's root to the
    // screen in front) at the start of a step or right after being opened.
    const QSet<QString> &screensShown() const { return m_shown; }
    // The screens from the window's root to the one in front: presented screens, the tops of
    // navigation stacks, the selected tabs and the side-menu container's content.
    static QList<ViewController *> shownChain();

signals:
    void finished(); // maxSteps reached

private:
    void step();
    void log(const QString &what);

    // Input, through the window system as a finger would give it.
    QWidget *targetWindow() const;
    void press(QWidget *window, QPoint at);
    void moveTo(QWidget *window, QPoint at);
    void release(QWidget *window, QPoint at);
    void tap(QWidget *window, QPoint at);
    void drag(QWidget *window, QPoint from, QPoint by, int steps);

    // The actions.
    void tapWidget(QWidget *window);
    void tapPoint(QWidget *window);
    void tapPagePicture(QWidget *window);
    void playVideo(QWidget *window);
    void dragList(QWidget *window);
    void swipeSideways(QWidget *window);
    void pullToRefresh(QWidget *window);
    void backSwipe(QWidget *window);
    void backButton(QWidget *window);
    void typeText(QWidget *window);
    void switchTab(QWidget *window);
    void leftMenu(QWidget *window);
    void dropPush();
    void pressKey(QWidget *window);
    void openNextScreen(QWidget *window);
    void noteShownScreens();

    int pick(int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    QString describe(const QWidget *w) const;
    QList<QWidget *> visibleWidgets(QWidget *window, const std::function<bool(QWidget *)> &keep) const;

    Options m_options;
    StepLog m_log;
    std::mt19937_64 m_random;
    qint64 m_step = 0;
    bool m_running = false;
    bool m_pressed = false;
    qint64 m_pushes = 0;
    qsizetype m_nextScreen = 0;
    int m_openTries = 0;
    QSet<QString> m_shown;
    QPointer<QWidget> m_covering; // a window in front that was sent Escape
};
