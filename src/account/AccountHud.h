#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

// The short overlay of the account screens: a picture (a cross for a problem, a tick for a
// success) over a text, in a dark rounded box centred on a view. It goes after its time through
// the Scheduler and then runs `done`, unless it was removed before.
class AccountHud : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultMs = 1000;

    static AccountHud *showProblem(QWidget *view, const QString &text, std::function<void()> done = {});
    static AccountHud *showSuccess(QWidget *view, const QString &text, std::function<void()> done = {});
    // Removes every overlay still on `view`; their `done` does not run.
    static void removeAll(QWidget *view);
    // The overlay on `view` now, if any.
    static AccountHud *on(QWidget *view);

    QString text() const { return m_text; }
    QString pictureName() const { return m_pictureName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountHud(QWidget *view, const QString &pictureName, const QString &text);
    AccountHud *start(std::function<void()> done);

    QString m_pictureName;
    QString m_text;
    QPixmap m_picture;
    bool m_removed = false;
};
