#pragma once

#include <QWidget>

class ActivityIndicator;
class Label;

// A dark box with a spinner and a text in the middle of a view, kept until hidden; its text
// can change while it stands ("正在清除数据..." then "清除完成"). Touches do not reach the view.
class ComplainsProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FadeMs = 300;
    static ComplainsProgress *show(QWidget *view, const QString &text);
    QString text() const;
    void setText(const QString &text);
    // Fades out over FadeMs after `delayMs`, then deletes itself.
    void hideAfter(int delayMs);
    static ComplainsProgress *on(const QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ComplainsProgress(QWidget *view);
    void place();
    ActivityIndicator *m_spinner;
    Label *m_label;
    QWidget *m_box;
};
