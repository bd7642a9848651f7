#pragma once

#include "platform/widgets/TableViewCell.h"

class ImageView;
class Label;

// One comment: the commenter's picture, name and relative time on the first line, the text
// wrapped under them.
class ZorvPinglunCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("ZorvPinglunCell");
    static constexpr int Width = 320;
    static constexpr int BaseHeight = 68;
    static constexpr int ContentLeft = 54;
    static constexpr int ContentTop = 34;

    explicit ZorvPinglunCell(QWidget *parent = nullptr);

    ImageView *userHeader() const { return m_userHeader; }
    Label *lbName() const { return m_lbName; }
    Label *lbContent() const { return m_lbContent; }
    Label *lbTime() const { return m_lbTime; }
    // The signed-in reader's own picture; kept with the cell but not shown in this layout.
    ImageView *readerPicture() const { return m_readerPicture; }

    // The content label's width in a cell `cellWidth` wide.
    static int contentWidth(int cellWidth);
    // The height `text` needs in the content label of a cell as wide as this one, laid out as the
    // label draws it (its font and line-break mode), within `limit`. Holds `text` in the label.
    int contentHeight(const QString &text, int limit);
    // Sizes the cell to its content: 320 x 68 plus the text's height.
    void initLblContent();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    ImageView *m_userHeader;
    Label *m_lbName;
    Label *m_lbContent;
    Label *m_lbTime;
    ImageView *m_readerPicture;
};
