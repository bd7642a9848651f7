// The screen tests play videos with the video process built beside them in the build folder (the
// app starts the one installed beside it).
#include "platform/player/MoviePlayer.h"

namespace {
const bool g_videoProgram = (MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_PROGRAM)), true);
}
