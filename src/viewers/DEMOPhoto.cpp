/*
 * Builds a photo from a property map by fixed keys, leaving the other fields at their defaults,
 * and appends comments. Each key missing from the map leaves its field empty, through QVariant's
 * conversions.
 */
#include "viewers/DEMOPhoto.h"

DEMOPhoto DEMOPhoto::photoWithProperties(const QVariantMap &properties)
{
    DEMOPhoto photo;
    photo.imagename = properties.value(QStringLiteral("imageFile")).toString();
    photo.caption = properties.value(QStringLiteral("caption")).toString();
    photo.attributedCaption = properties.value(QStringLiteral("attributedCaption")).toString();
    photo.tags = properties.value(QStringLiteral("tags")).toList();
    photo.comments = properties.value(QStringLiteral("comments")).toList();
    photo.metaData = properties.value(QStringLiteral("metaData")).toMap();
    return photo;
}

void DEMOPhoto::addComment(const QVariant &comment)
{
    // Works on a copy and assigns it back; the end result is the same as appending in place.
    QVariantList list = comments;
    list.append(comment);
    comments = list;
}
