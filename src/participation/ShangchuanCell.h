#pragma once

#include "platform/widgets/TableViewCell.h"

class ImageView;
class Label;
class QProgressBar;

// One stored tip-off in the transfer list, 77 points high: the small copy of its first picture,
// its title, its kind ("图片投诉" / "文字投诉"), its true state and how far its files got.
class ShangchuanCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int Height = 77;
    static inline const QString Identifier = QStringLiteral("ShangchuanCell");

    ShangchuanCell();
    ImageView *Img() const { return m_img; }
    Label *lbTitle() const { return m_title; }
    Label *lbId() const { return m_kind; }
    Label *lbZT() const { return m_state; }
    Label *lbFile() const { return m_file; }
    QProgressBar *proView() const { return m_progress; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_img;
    Label *m_title;
    Label *m_kind;
    Label *m_state;
    Label *m_file;
    QProgressBar *m_progress;
};
