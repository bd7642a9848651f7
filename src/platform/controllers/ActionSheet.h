#pragma once

#include <QStringList>
#include <QWidget>

class Button;

// A sheet of choices that slides up from the bottom of the app window. Button indexes: the
// destructive button first (when there is one), then the others in order, the cancel button
// last. A tap on the dimmed area counts as cancel. clicked(index) is emitted, then the sheet
// slides away and deletes itself.
class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 300;

    ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                const QStringList &otherButtonTitles);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitle(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }

    // Shows it over the window of `host` (the app window when null).
    void showIn(QWidget *host = nullptr);
    void dismissWithClickedButtonIndex(int index);

signals:
    void clicked(int buttonIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_tag = 0;
    QString m_title;
    QStringList m_titles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    QWidget *m_panel = nullptr;
    bool m_closing = false;
};
