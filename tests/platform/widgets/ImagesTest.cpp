// The app's pictures by name: a name the app has no picture for is reported, the drawn pictures
// (the back chevron, the "logo" mark) are sharp at the pixel ratio they are shown at and whole.
#include "platform/widgets/Images.h"
#include "platform/widgets/MissingPicture.h"

#include "support/TestSupport.h"
#include "support/WarningsCaught.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Rows of the picture's opaque pixels that fall apart into several runs: a stroke that broke.
QList<int> splitRows(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QList<int> split;
    for (int y = 0; y < image.height(); ++y) {
        int runs = 0;
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool solid = qAlpha(image.pixel(x, y)) > 128;
            if (solid && !inside)
                ++runs;
            inside = solid;
        }
        if (runs > 1)
            split << y;
    }
    return split;
}

TEST(Images, AMissingNameIsReportedOnceItsLookupHasNowhereElseToLook)
{
    const QString unknown = QStringLiteral("no-such-picture-anywhere");
    {
        WarningsCaught caught;
        EXPECT_TRUE(Images::named(unknown).isNull());
        ASSERT_EQ(caught.warnings().size(), 1);
        EXPECT_TRUE(caught.warnings().first().startsWith(QLatin1String(kMissingPictureWarning))) << caught.warnings().first().toStdString();
        EXPECT_TRUE(caught.warnings().first().contains(unknown));
    }
    {
        // An area that tries several places warns once, at the end.
        WarningsCaught caught;
        QPixmap found;
        {
            const Images::Fallbacks quiet;
            found = Images::named(unknown);
            EXPECT_TRUE(caught.warnings().isEmpty());
        }
        Images::missing(unknown, found);
        EXPECT_EQ(caught.warnings().size(), 1);
    }
    {
        WarningsCaught caught;
        EXPECT_TRUE(Images::find(unknown).isNull());
        EXPECT_FALSE(Images::named(QStringLiteral("bor_a1")).isNull());
        EXPECT_TRUE(Images::named(QString()).isNull());
        EXPECT_TRUE(caught.warnings().isEmpty()) << caught.warnings().join(u'\n').toStdString();
    }
}

TEST(Images, ChevronAndLogoAreDrawnWholeAtTheRatioTheyAreShownAt)
{
    struct Case {
        const char *name;
        QSize points;
    };
    const Case cases[] = {{"icon_a15", {12, 21}}, {"logo", {24, 12}}};
    // A sheet of both at each ratio, pixel for pixel, for a look.
    QImage sheet(200, 212, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter sheetPainter(&sheet);
    int x = 4;
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        const QPixmap shown = Images::named(name);
        EXPECT_EQ(shown.devicePixelRatio(), qGuiApp->devicePixelRatio());
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), c.points);
        EXPECT_EQ(splitRows(shown), QList<int>());
        for (qreal ratio : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(ratio);
            const QPixmap drawn = Images::drawn(name, ratio);
            EXPECT_EQ(drawn.size(), c.points * ratio);
            EXPECT_EQ(drawn.devicePixelRatio(), ratio);
            EXPECT_EQ(drawn.deviceIndependentSize().toSize(), c.points);
            EXPECT_EQ(splitRows(drawn), QList<int>());
            QImage pixels = drawn.toImage();
            pixels.setDevicePixelRatio(1);
            sheetPainter.drawImage(QPoint(x, int(ratio - 1) * 70 + 4), pixels);
        }
        x += 90;
    }
    sheetPainter.end();
    EXPECT_TRUE(sheet.save(testOutputPath(QStringLiteral("drawn-pictures.png"))));
}

} // namespace

// Every picture the app ships comes at 2 and 3 pixels a point, each exactly that many times the
// size of the picture at 1: none is left at 1 pixel a point to be scaled up on a dense screen.
TEST(Images, EveryShippedPictureComesAtTwoAndThreePixelsAPoint)
{
    QStringList missing, misfit;
    QDirIterator it(QStringLiteral(":/pictures"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
    int pictures = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1Char('@')))
            continue;
        ++pictures;
        const QSize one = QImageReader(path).size();
        const QString base = path.left(path.lastIndexOf(QLatin1Char('.')));
        const QString kind = path.mid(path.lastIndexOf(QLatin1Char('.')));
        for (int s : {2, 3}) {
            const QString dense = QStringLiteral("%1@%2x%3").arg(base).arg(s).arg(kind);
            if (!QFile::exists(dense))
                missing << dense;
            else if (QImageReader(dense).size() != one * s)
                misfit << dense;
        }
    }
    ASSERT_GT(pictures, 0) << "no pictures in the resources";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(misfit.isEmpty()) << misfit.join(QLatin1Char('\n')).toStdString();
}

// A picture is brought to the screen's own ratio from the least dense source that has its pixels;
// its size in points stays that of the picture at 1.
TEST(Images, APictureComesAtTheScreensRatioWithItsSizeInPoints)
{
    const QPixmap menu = Images::named(QStringLiteral("liulan"));
    ASSERT_FALSE(menu.isNull());
    EXPECT_EQ(menu.devicePixelRatio(), Images::screenRatio());
    EXPECT_EQ(Images::pointSize(menu), QImageReader(QStringLiteral(":/pictures/liulan.png")).size());
    const QPixmap canvas = Images::canvas(QSize(30, 20));
    EXPECT_EQ(canvas.devicePixelRatio(), Images::screenRatio());
    EXPECT_EQ(Images::pointSize(canvas), QSize(30, 20));
}
