#include "platform/core/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

namespace {

const char kVariable[] = "QT_MEDIA_BACKEND";

// Whether a media plugin of Qt's answers to `name` and loads (the libraries it needs are there).
bool backendLoads(const QString &name)
{
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir dir(path + QStringLiteral("/multimedia"));
        for (const QString &file : dir.entryList(QDir::Files)) {
            QPluginLoader plugin(dir.filePath(file));
            const QJsonArray keys = plugin.metaData().value(QStringLiteral("MetaData")).toObject()
                                        .value(QStringLiteral("Keys")).toArray();
            if (keys.contains(name) && plugin.load())
                return true;
        }
    }
    return false;
}

// Qt's GStreamer player links the playback plugin's decoders as it is made: without them it
// links a null element and crashes. (Other missing plugins it reports as a playback error.)
const char *const kGStreamerElements[] = {"decodebin", "uridecodebin"};

// GStreamer is looked at through the library Qt's own plugin loads, so that the program needs
// no GStreamer headers and never loads it while the FFmpeg back end plays.
QStringList missingGStreamerElements()
{
    QLibrary gst(QStringLiteral("gstreamer-1.0"), 0);
    using Init = int (*)(int *, char ***, void **);
    using Find = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto init = reinterpret_cast<Init>(gst.resolve("gst_init_check"));
    const auto find = reinterpret_cast<Find>(gst.resolve("gst_element_factory_find"));
    const auto unref = reinterpret_cast<Unref>(gst.resolve("gst_object_unref"));
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr))
        return {QStringLiteral("libgstreamer-1.0")};
    QStringList missing;
    for (const char *element : kGStreamerElements) {
        if (void *factory = find(element))
            unref(factory);
        else
            missing << QString::fromLatin1(element);
    }
    return missing;
}

QStringList lookForMissingParts()
{
    // Qt 6.4 takes GStreamer when no back end is named.
    QString name = qEnvironmentVariable(kVariable);
    if (name.isEmpty())
        name = QStringLiteral("gstreamer");
    if (!backendLoads(name))
        return {QStringLiteral("Qt's %1 media back end").arg(name)};
    return name == QLatin1String("gstreamer") ? missingGStreamerElements() : QStringList();
}

}

namespace MediaBackend {

void choose()
{
    if (qEnvironmentVariableIsEmpty(kVariable))
        qputenv(kVariable, "ffmpeg");
}

QStringList missingParts()
{
    // The back end and the parts a process sees do not change while it runs.
    static const QStringList missing = lookForMissingParts();
    return missing;
}

}
