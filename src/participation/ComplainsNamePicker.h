#pragma once

#include <QStringList>
#include <QWidget>

class Button;
class Label;
class QListWidget;

// A one-column list of names over the window, with a title, "取消" and "确定". Confirming with a
// name chosen emits picked(name); confirming with none, or cancelling, picks nothing. Either
// way the picker closes and deletes itself.
class ComplainsNamePicker : public QWidget
{
    Q_OBJECT
public:
    ComplainsNamePicker(const QString &title, const QStringList &names, int tag);
    int tag() const { return m_tag; }
    QString title() const;
    QStringList names() const { return m_names; }
    QListWidget *list() const { return m_list; }
    void choose(int row);
    void confirm();
    void cancel();
    // Over the window of `host`.
    void showIn(QWidget *host);

signals:
    void picked(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_tag;
    QStringList m_names;
    QWidget *m_panel;
    Label *m_title;
    QListWidget *m_list;
    Button *m_cancel;
    Button *m_confirm;
};
