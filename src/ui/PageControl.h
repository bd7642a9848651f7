/*
 * A passive indicator: the owner sets the count and the current page, and the widget only paints
 * them. By default the dots are translucent white and the current one is opaque white; either tint
 * setter repaints at once.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A row of page dots, the current one highlighted.
class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    void setPageIndicatorTintColor(const QColor &color) { m_tint = color; update(); }
    void setCurrentPageIndicatorTintColor(const QColor &color) { m_currentTint = color; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Never negative; setNumberOfPages clamps it.
    int m_pages = 0;
    // Kept within [0, m_pages - 1] by both setters, and 0 when there are no pages.
    int m_current = 0;
    QColor m_tint{255, 255, 255, 120};
    QColor m_currentTint{Qt::white};
};
