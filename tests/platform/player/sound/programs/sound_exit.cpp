// Plays a moment of sound on the server PULSE_SERVER names and, once its stream stands, ends the
// application as the app ends: with the player's sound destroyed just before the application object
// ("closed") or still there ("open"). Exit status 0 once the application object has gone.
#include "platform/player/VideoSound.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    const QByteArray how = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (how != "closed" && how != "open") {
        std::fprintf(stderr, "usage: %s closed|open\n", argv[0]);
        return 2;
    }
    {
        QCoreApplication app(argc, argv);
        auto *sound = new VideoSound;
        QObject::connect(sound, &VideoSound::deviceFound, &app, [&](bool found) {
            if (!found) {
                std::fprintf(stderr, "no sound device\n");
                ::_exit(3);
            }
            if (how == "closed")
                delete sound;
            app.quit();
        });
        // A second of sound, 16-bit stereo at 48 kHz.
        sound->play(QByteArray(48000 * 4, '\x10'), 0);
        QTimer::singleShot(30000, [] {
            std::fprintf(stderr, "no stream stood\n");
            ::_exit(4);
        });
        app.exec();
    }
    return 0;
}
