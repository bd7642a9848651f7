/*
 * Declares the complaint row cell. It has a factory that takes a cell from the table by the
 * frame's picture kind, a setter that lays out its four views from a shared frame, and accessors
 * to those views.
 */
#pragma once

#include "home/BaseTableViewCell.h"
#include "home/ComplainsItemFrame.h"

class FittedLabel;
class ImageView;

// Complaint row. Rows with and without a picture use their own identifiers, so a cell keeps its
// kind for life.
class ComplainsNewsTableViewCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    static QString imageIdentifier() { return QStringLiteral("complainsCellImage"); }
    static QString notImageIdentifier() { return QStringLiteral("complainsCellNotImage"); }
    // Returns a cell under the identifier chosen by frame.hasPicture().
    static ComplainsNewsTableViewCell *cellWithTableView(TableView *table, const ComplainsItemFrame &frame);

    explicit ComplainsNewsTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setComplainsItemFrame(std::shared_ptr<ComplainsItemFrame> frame);
    const std::shared_ptr<ComplainsItemFrame> &complainsItemFrame() const { return m_frame; }

    ImageView *complainsIconView() const { return m_complainsIconView; }
    FittedLabel *titleLabel() const { return m_titleLabel; }
    FittedLabel *timeLabel() const { return m_timeLabel; }
    ImageView *lineImageView() const { return m_lineImageView; }

private:
    // The frame is shared with the caller. The view pointers are set once, in the constructor, and
    // are not reassigned.
    std::shared_ptr<ComplainsItemFrame> m_frame;
    ImageView *m_complainsIconView;
    FittedLabel *m_titleLabel;
    FittedLabel *m_timeLabel;
    ImageView *m_lineImageView;
};
