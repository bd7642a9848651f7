#pragma once

#include <QPointer>
#include <QWidget>

class Button;
class Label;
class NavigationItem;
class ImageView;

// The bar a navigation controller shows above its screens: 64 points high (20 under the status
// bar, 44 for the bar), the top screen's title (or its title view) in the middle, its left widget or a back button
// at the left and its right widget at the right. Most screens of the app hide it and draw their
// own.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 64;

    explicit NavigationBar(QWidget *parent = nullptr);

    // Shows `item`; `canGoBack` adds the back button when the item has no left widget.
    void showItem(NavigationItem *item, const QString &fallbackTitle, bool canGoBack);
    void setBackgroundColor(const QColor &color);
    void setBackgroundImage(const QPixmap &image);
    void setTitleColor(const QColor &color);
    Label *titleLabel() const { return m_title; }
    Button *backButton() const { return m_back; }

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutItems();
    Label *m_title;
    Button *m_back;
    QPixmap m_backgroundImage;
    QColor m_background{248, 248, 248};
    QPointer<QWidget> m_left, m_right, m_titleView;
};
