#pragma once

#include <QStringList>
#include <QWidget>

class Button;
class QLineEdit;

// A modal alert over the app window: title, message and buttons (the cancel button first, index
// 0, when there is one; the others follow in order). A tap on a button emits clicked(index) and
// closes the alert, which then deletes itself. The tag lets one owner tell its alerts apart.
class AlertView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, PlainTextInput, SecureTextInput };

    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitle(int index) const { return m_buttonTitles.value(index); }
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    void setStyle(Style style);
    QLineEdit *textField() const { return m_field; }

    // Shows it over the app window (or over `host`'s window when given).
    void show(QWidget *host = nullptr);
    // Closes it as if the button were tapped (clicked is emitted).
    void dismissWithClickedButtonIndex(int index);
    // The alerts on screen now, oldest first.
    static QList<AlertView *> visibleAlerts();

signals:
    void clicked(int buttonIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void layoutBox();

    int m_tag = 0;
    QString m_title, m_message;
    QStringList m_buttonTitles;
    bool m_hasCancel = false;
    Style m_style = Style::Default;
    QWidget *m_box = nullptr;
    QLineEdit *m_field = nullptr;
    QList<Button *> m_buttons;
    bool m_closing = false;
};
