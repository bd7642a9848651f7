#pragma once

#include <QColor>
#include <QWidget>

class ImageView;
class Label;

// One row of a TableView. Screens put their widgets into contentView() or use the built-in
// picture and labels of the chosen style. Cells with a reuse identifier are kept by the table
// when they scroll out of view and handed out again by dequeueReusableCell().
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, Value1, Subtitle };
    enum class SelectionStyle { None, Gray };
    enum class Accessory { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(const QString &reuseIdentifier = QString(), Style style = Style::Default,
                           QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_content; }
    Label *textLabel();
    Label *detailTextLabel();
    ImageView *imageView();

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setAccessoryType(Accessory accessory);
    Accessory accessoryType() const { return m_accessory; }
    void setBackgroundColor(const QColor &color);
    // Left inset of the bottom separator line; a negative value hides the line.
    void setSeparatorInset(int left);
    void setSeparator(bool visible, const QColor &color);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse() {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void layoutSubviews();

private:
    QString m_reuseIdentifier;
    Style m_style;
    QWidget *m_content;
    Label *m_text = nullptr;
    Label *m_detail = nullptr;
    ImageView *m_image = nullptr;
    bool m_selected = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Gray;
    Accessory m_accessory = Accessory::None;
    QColor m_background = Qt::white;
    int m_separatorInset = 15;
    bool m_separatorVisible = true;
    QColor m_separatorColor{200, 199, 204};
};
