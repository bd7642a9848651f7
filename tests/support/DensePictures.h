#pragma once
// What the tests of dense screens look at: the app's pictures shown in a part of the window with
// fewer pixels than the screen has, and where every view that shows a picture stands (in points),
// compared by a denser run with the same test's run at 1 pixel a point, which it starts itself.
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "support/ProcessWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace DensePictures {

// The screen's ratio the run was started for (QT_SCALE_FACTOR), 1 without one.
inline qreal wantedRatio()
{
    bool ok = false;
    const qreal r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? r : 1.0;
}

inline bool shows(const QWidget *w, const QWidget *window)
{
    return w->isVisible() && w->window() == window && !w->visibleRegion().isEmpty();
}

// Every app picture shown in `part` of `window` with fewer pixels than the screen gives it.
// Pictures from the server come as they are and are not judged.
inline QStringList thinPictures(const QString &where, QWidget *window, QWidget *part = nullptr)
{
    QStringList thin;
    const qreal ratio = qGuiApp->devicePixelRatio();
    const auto judge = [&](const QWidget *w, const QPixmap &p) {
        if (p.isNull() || !shows(w, window) || p.devicePixelRatio() + 1e-9 >= ratio)
            return;
        // A picture shown smaller than it is (a reader's photo in a tile) may have the pixels all
        // the same: it is thin only with fewer pixels than the screen gives it.
        const QSizeF shown = p.deviceIndependentSize().boundedTo(QSizeF(w->size())) * ratio;
        if (p.width() + 0.5 >= shown.width() && p.height() + 0.5 >= shown.height())
            return;
        const QPoint at = w->mapTo(window, QPoint());
        thin << QStringLiteral("%1: %2 \"%3\" at %4,%5 (%6 pixels a point)")
                    .arg(where, QLatin1String(w->metaObject()->className()), w->objectName())
                    .arg(at.x())
                    .arg(at.y())
                    .arg(p.devicePixelRatio());
    };
    QWidget *root = part ? part : window;
    for (const ImageView *v : root->findChildren<ImageView *>())
        if (v->imageUrl().isEmpty() || !v->imageUrlShown())
            judge(v, v->image());
    for (const Button *b : root->findChildren<Button *>()) {
        judge(b, b->currentImage());
        judge(b, b->currentBackgroundImage());
    }
    return thin;
}

// Where each view showing a picture stands in `window`, in points.
inline QStringList placesOfPictures(const QString &where, QWidget *window, QWidget *part = nullptr)
{
    QStringList places;
    QWidget *root = part ? part : window;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if ((!qobject_cast<const ImageView *>(w) && !qobject_cast<const Button *>(w)) || !shows(w, window))
            continue;
        const QRect r(w->mapTo(window, QPoint()), w->size());
        places << QStringLiteral("%1: %2 %3,%4 %5x%6")
                      .arg(where, QLatin1String(w->metaObject()->className()))
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height());
    }
    return places;
}

// The side menu's footer is laid out once, by the switch the launch's advert reply sets (two
// buttons, or one as wide as both): a run sets it before the launch as the stand-in's reply does,
// so that it meets the same footer whether the reply comes before the menu is built or after.
inline void sideMenuFooterAsTheServerSays()
{
    Preferences::instance().setString(QStringLiteral("shareState"), QStringLiteral("1"));
}

// Where each view showing a picture stands at 1 pixel a point, by the same test run at 1 in a
// program of its own (this test program, with its own fresh data folder): `named` places of it.
// The run at 1 hands them over where QIYU_DENSE_PLACES_AT_ONE says.
inline QStringList placesAtOnePixel(const QString &named)
{
    QTemporaryDir folder;
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QIYU_DENSE_PLACES_AT_ONE"), folder.path());
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    // As long as a walk takes: the program's own limit ends one that never does.
    const bool ended = QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 10 * ProcessWatch::PatienceMs);
    const QString said = QString::fromLocal8Bit(run.readAll());
    EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        << "the run at 1 pixel a point failed:\n" << said.toStdString();
    QFile atOne(QDir(folder.path()).filePath(named));
    EXPECT_TRUE(atOne.open(QIODevice::ReadOnly)) << "the run at 1 pixel a point said nothing of " << named.toStdString() << ":\n"
                                                 << said.toStdString();
    return QString::fromUtf8(atOne.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// At 1 pixel a point, hands `places` over to a denser run that asked (else nothing); denser,
// compares them with the same test's at 1, as sets (rows may be made in another order).
inline void keepOrCompare(const QString &named, const QStringList &places)
{
    if (wantedRatio() == 1.0) {
        const QString handOver = qEnvironmentVariable("QIYU_DENSE_PLACES_AT_ONE");
        if (handOver.isEmpty())
            return;
        QFile atOne(QDir(handOver).filePath(named));
        ASSERT_TRUE(atOne.open(QIODevice::WriteOnly | QIODevice::Truncate));
        atOne.write(places.join(QLatin1Char('\n')).toUtf8());
        return;
    }
    QStringList here = places, onlyAtOne;
    for (const QString &place : placesAtOnePixel(named))
        if (!here.removeOne(place))
            onlyAtOne << place;
    EXPECT_TRUE(onlyAtOne.isEmpty() && here.isEmpty())
        << "at 1 pixel a point only:\n" << onlyAtOne.join(QLatin1Char('\n')).toStdString()
        << "\nhere only:\n" << here.join(QLatin1Char('\n')).toStdString();
}

} // namespace DensePictures
