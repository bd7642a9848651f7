#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class Button;
class Label;

// A section header of the column editor: a title and, for the shown columns, the button that
// switches sort mode ("排序|删除", selected "完成").
class ColumnReusableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PillRadius = 10;

    explicit ColumnReusableView(const QString &reuseIdentifier, int width, int height, QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    Label *titleLabel() const { return m_titleLabel; }
    Button *clickButton() const { return m_clickButton; }
    bool buttonHidden() const { return m_buttonHidden; }
    void setButtonHidden(bool hidden);
    // The closure hears the button's new selected state; a call without one is ignored.
    void clickWithBlock(std::function<void(bool)> block);
    // The button's action: flips its selected state and tells the closure.
    void clickAction();

    // The largest system font, up to 11, in which every title fits the pill's straight part.
    static QFont pillFont(const QStringList &titles, int pillWidth);

protected:
    bool event(QEvent *event) override;

private:
    QString m_reuseIdentifier;
    Label *m_titleLabel = nullptr;
    Button *m_clickButton = nullptr;
    bool m_buttonHidden = false;
    std::function<void(bool)> m_clickBlock;
};
