/*
 * Gives buttons set widths, measured against how wide a two-character title is drawn in a 15-point
 * system font, and checks the title each one reports as shown; a button with no title reports an
 * empty string.
 */
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

// What a button draws of its title: whole where its place holds it, else cut with "…"; a
// picture beside the title takes its share of the place.
TEST(Button, ShownTitleIsWhatItsPlaceHolds)
{
    const QFont font = Fonts::system(15);
    // Widths are taken from this measured advance, so the cases hold whatever font the system
    // supplies; "just room" is exactly this width, so an exact fit must still show the title
    // whole.
    const int twoCharacters = QFontMetrics(font).horizontalAdvance(QStringLiteral("发布"));
    const QPixmap picture = Images::filled(Qt::red, QSize(20, 20));
    const struct {
        const char *name;
        int width;
        bool withPicture;
        bool whole;
    } cases[] = {
        {"room to spare", twoCharacters + 10, false, true},
        {"just room", twoCharacters, false, true},
        {"short of room", twoCharacters - 6, false, false},
        {"the picture takes the room", twoCharacters + 10, true, false},
        {"room for both", twoCharacters + 20, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Button button;
        button.setTitleFont(font);
        button.setTitle(QStringLiteral("发布"));
        if (c.withPicture)
            button.setImage(picture);
        button.resize(c.width, 30);
        if (c.whole) {
            EXPECT_EQ(button.shownTitle(), QStringLiteral("发布"));
        } else {
            EXPECT_NE(button.shownTitle(), QStringLiteral("发布"));
            // U+2026 is the single "…" character.
            EXPECT_TRUE(button.shownTitle().endsWith(QChar(0x2026))) << button.shownTitle().toStdString();
        }
    }
    Button untitled;
    untitled.resize(10, 10);
    // With no title, even a 10-point width gives an empty string rather than a lone "…".
    EXPECT_EQ(untitled.shownTitle(), QString());
}
