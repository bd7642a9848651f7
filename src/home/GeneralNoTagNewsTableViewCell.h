/*
 * Declares the tagless standard news row. cellWithTableView takes a cell reused under identifier()
 * from the table, or makes one. setNewsItemFrame fills it from a frame the cell keeps a shared
 * reference to, and the accessors expose its widgets. The logo mark and the count's eye picture
 * share yueImageView.
 */
#pragma once

#include "home/BaseTableViewCell.h"
#include "home/IndexNewsItemFrame.h"

class FittedLabel;
class ImageView;

// Standard row without the tag; shows the logo mark in place of the count for `iswpp` items.
class GeneralNoTagNewsTableViewCell : public BaseTableViewCell
{
    Q_OBJECT
public:
    // The reuse key is shared by cellWithTableView and the constructor's default argument.
    static QString identifier() { return QStringLiteral("newsCellNoTag"); }
    static GeneralNoTagNewsTableViewCell *cellWithTableView(TableView *table);

    explicit GeneralNoTagNewsTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    void setNewsItemFrame(std::shared_ptr<IndexNewsItemFrame> frame);
    const std::shared_ptr<IndexNewsItemFrame> &newsItemFrame() const { return m_frame; }

    ImageView *newsIconView() const { return m_newsIconView; }
    FittedLabel *titleLabel() const { return m_titleLabel; }
    FittedLabel *sourceLabel() const { return m_sourceLabel; }
    FittedLabel *timeLabel() const { return m_timeLabel; }
    ImageView *yueImageView() const { return m_yueImageView; }
    ImageView *lineImageView() const { return m_lineImageView; }

private:
    // Shared ownership keeps the shown row's frame alive as long as the cell holds it.
    std::shared_ptr<IndexNewsItemFrame> m_frame;
    ImageView *m_newsIconView;
    FittedLabel *m_titleLabel;
    FittedLabel *m_sourceLabel;
    FittedLabel *m_timeLabel;
    ImageView *m_yueImageView;
    ImageView *m_lineImageView;
};
