// The app on a small machine with a slow connection: Qt's global pool is as small as on two
// processors, and the server answers every request but the column list one byte at a time. The
// news home still paints and pictures still decode while many exchanges hang, because the
// exchanges wait on the network layer's own threads and the global pool stays free for the work
// Qt paints with.
#include "home/HomeViewController.h"
#include "net/HttpTransport.h"
#include "platform/widgets/Label.h"
#include "support/AppTest.h"
#include "ui/SegmentTableView.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

namespace {

// The hanging exchanges' total limit here: the first moment one of them can end.
constexpr int HangLimitMs = 30000;

class SmallMachineTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_poolSize = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        // The hanging exchanges end with the test, not after the minute a real one may take.
        AppConfig::instance().setValue(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS"), QString::number(HangLimitMs));
    }
    void TearDown() override
    {
        HttpTransport::cancelAll();
        Dispatch::drain();
        HttpTransport::resumeAfterCancel();
        QThreadPool::globalInstance()->setMaxThreadCount(m_poolSize);
        AppTest::TearDown();
    }
    // Requests the server took but whose reply still trickles.
    int hanging() const
    {
        int n = 0;
        for (const RecordedRequest &r : server->requests())
            n += r.form.value(QStringLiteral("action")) != QLatin1String("get_dingyue_list") ? 1 : 0;
        return n;
    }
    int m_poolSize = 0;
};

TEST_F(SmallMachineTest, PaintsAndDecodesWhileExchangesHang)
{
    startServer();
    const QString script = QString::fromLatin1(StandInServer::kContentScript);
    server->setBehaviour(script, Behaviour::trickle(QByteArray(100000, ' '), 200));
    server->setBehaviourWhere(script, QStringLiteral("action"), QStringLiteral("get_dingyue_list"), Behaviour{});
    server->setBehaviour(QString::fromLatin1(StandInServer::kBoardScript), Behaviour::trickle(QByteArray(100000, ' '), 200));

    launchToMainScreen();
    QWidget *window = delegate->getWindow();
    window->show();
    // The columns arrive, their pages ask for rows and banners; the advert and the menu hang too.
    // The reader turns to the next columns, whose pages ask as well.
    QElapsedTimer waited;
    waited.start();
    const auto settleUntil = [&](const std::function<bool()> &done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
            clock.advance(50);
        }
    };
    auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
    auto *home = nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    ASSERT_TRUE(home);
    settleUntil([&] { return home->controllerArray().size() > 6; });
    for (int column = 1; column < 7 && column < home->controllerArray().size(); ++column) {
        const int before = hanging();
        home->segmentTable()->selectIndex(column); // brings its title into view
        QWidget *title = home->segmentTable()->titleLabel(column);
        ASSERT_TRUE(title);
        Finger(title).tap(title->rect().center(), title);
        settleUntil([&] { return hanging() > before; }, 1000);
    }
    settleUntil([&] { return hanging() >= 6; });
    std::string asked;
    for (const RecordedRequest &r : server->requests())
        asked += (r.path + " " + r.form.value(QStringLiteral("action")) + " " + r.form.value(QStringLiteral("classid")) + "; ").toStdString();
    ASSERT_GE(hanging(), 6) << asked;

    // A full-window paint: Qt fills large areas on its global pool and waits for it. Were the
    // pool's threads held by the exchanges, it would wait until their limit ends them.
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // A picture decoded on the global pool, as the picture loader does.
    QImage source(1200, 900, QImage::Format_RGB32);
    source.fill(QColor(200, 60, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    std::atomic<bool> decoded{false};
    Dispatch::global([png, &decoded] {
        QBuffer in;
        in.setData(png);
        QImageReader reader(&in);
        reader.setScaledSize(QSize(300, 225));
        decoded = !reader.read().isNull();
    });
    while (!decoded.load() && waited.elapsed() < HangLimitMs)
        QThread::msleep(1);

    // Painted and decoded while the exchanges still hung: a trickled reply takes far longer than
    // its limit, which had not come yet.
    EXPECT_TRUE(decoded.load());
    EXPECT_LT(waited.elapsed(), HangLimitMs);
    EXPECT_GE(hanging(), 6);
}

}
