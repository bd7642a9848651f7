#pragma once

#include <QStringList>
#include <QWidget>

class Button;
class Label;
class PickerView;

// The phone's action-sheet picker over the window: a bar with "取消", a title and "确定" over a
// one-column wheel of names, the name in its band marked in the form's red. Confirming emits
// picked(name) with the name in the band; confirming an empty column, or cancelling, picks
// nothing. Either way the picker closes and deletes itself.
class ComplainsNamePicker : public QWidget
{
    Q_OBJECT
public:
    ComplainsNamePicker(const QString &title, const QStringList &names, int tag);
    int tag() const { return m_tag; }
    QString title() const;
    QStringList names() const { return m_names; }
    PickerView *wheel() const { return m_wheel; }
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
    QWidget *m_line;
    Label *m_title;
    PickerView *m_wheel;
    Button *m_cancel;
    Button *m_confirm;
};
