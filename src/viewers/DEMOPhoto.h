#pragma once

#include <QPixmap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// One picture of a photo set as the viewer pages through it: the picture's address, the plain
// caption (the set's title) and the caption shown, "title|i/n|text". Tags, comments and metadata
// are carried for the viewer's panels, which this app never shows; the flags would withdraw a
// picture's actions and are never set.
struct DEMOPhoto
{
    bool simulateLatency = false;
    QPixmap image;               // not used: pictures come by address
    QString imagename;           // the picture's address
    QString caption;
    QString attributedCaption;   // an attributed text without attributes: its text alone
    QVariantList tags;
    QVariantList comments;
    QVariantMap metaData;
    bool disabledTagging = false;
    bool disabledCommenting = false;
    bool disabledActivities = false;
    bool disabledDelete = false;
    bool disabledDeleteForTags = false;
    bool disabledDeleteForComments = false;
    bool disabledMiscActions = false;

    // "imageFile" fills `imagename`; "caption", "attributedCaption", "tags", "comments" and
    // "metaData" fill their namesakes. A missing key leaves the field empty.
    static DEMOPhoto photoWithProperties(const QVariantMap &properties);
    // The comments become the old ones followed by `comment`.
    void addComment(const QVariant &comment);
};
