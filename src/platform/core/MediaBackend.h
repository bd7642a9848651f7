#pragma once

#include <QStringList>

// Qt's media back end, one for the whole program: Qt takes it the first time a player, a camera
// or the device list is used. FFmpeg plays H.264 and AAC over http with the FFmpeg libraries that
// Qt's multimedia package brings along. GStreamer, Qt 6.4's default here, needs plugin packages
// besides, and Qt crashes building a player where they are missing.
namespace MediaBackend {
// Names FFmpeg in QT_MEDIA_BACKEND unless the environment names a back end. Before the
// application object, in every program that shows the app's screens.
void choose();
// What the back end lacks for Qt to make a player without stopping the program; empty when
// nothing is missing. Qt stops the program on any player, picture output or sound device list
// when the named back end does not load, and its GStreamer player crashes without GStreamer's
// playback plugin. Looked at once, after the application object exists, off the main thread (the
// players' own): finding out loads the back end.
QStringList missingParts();
}
