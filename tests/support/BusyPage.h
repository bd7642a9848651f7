#pragma once
// A page to lay transient overlays on, to see whether anything under them shows through.

#include <QImage>
#include <QPainter>
#include <QWidget>

// Fills its parent with busy content: black and red lines of text over white and black bands.
// Switched plain, it is nothing but white.
class BusyPage : public QWidget
{
public:
    explicit BusyPage(QWidget *parent) : QWidget(parent)
    {
        setGeometry(parent->rect());
        show();
        lower();
    }
    void setPlain(bool plain)
    {
        m_plain = plain;
        update();
    }

    // How many pixels of `box` (in `window`'s coordinates) change when the page under them goes
    // from busy to plain. The box's rounded corners are left out.
    int pixelsShowingThrough(QWidget *window, QRect box, int corner = 12)
    {
        const QRect inner = box.adjusted(corner, corner, -corner, -corner);
        setPlain(false);
        const QImage busy = window->grab().toImage();
        setPlain(true);
        const QImage plain = window->grab().toImage();
        setPlain(false);
        int differing = 0;
        const qreal ratio = busy.devicePixelRatio();
        for (int y = int(inner.top() * ratio); y <= int(inner.bottom() * ratio); ++y)
            for (int x = int(inner.left() * ratio); x <= int(inner.right() * ratio); ++x)
                differing += busy.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        return differing;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_plain)
            return;
        QFont font = p.font();
        font.setPixelSize(17);
        p.setFont(font);
        for (int y = 0, line = 0; y < height(); y += 24, ++line) {
            if (line % 4 == 1)
                p.fillRect(0, y, width(), 24, Qt::black);
            p.setPen(line % 4 == 1 ? Qt::white : line % 2 ? QColor(200, 30, 30) : Qt::black);
            p.drawText(QRect(4, y, width() - 8, 24), Qt::AlignVCenter,
                       QStringLiteral("登录 评论成功 手机号码快速注册 栖屿新闻 汐城新区三条公交线路"));
        }
    }

private:
    bool m_plain = false;
};
