#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class ImageView;

// How the row cells get their pictures: the placeholder at once, the picture when the shared
// downloader has it (addresses that failed before are tried again). Tests put in their own to
// finish loads in the order they choose.
class RowPictures
{
public:
    using Done = std::function<void()>;

    virtual ~RowPictures() = default;
    // `done` runs when this load ends, whether or not a picture came; not when a later show()
    // on the same view came first.
    virtual void show(ImageView *view, const QString &url, const QPixmap &placeholder, Done done) = 0;

    static RowPictures &current();
    // Tests: null puts the downloader back.
    static void setCurrent(RowPictures *pictures);
};
