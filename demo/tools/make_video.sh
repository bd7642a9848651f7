#!/bin/sh
# Draws the stand-in server's news video, content/video/night-ferry.mp4 (article 2361004): four
# seconds of a lit ferry crossing a night harbour under the headline, with a quiet 440 Hz tone.
# H.264 constrained baseline and AAC in MP4, the index at the front (faststart) so that a player
# starts before the whole file has come. Needs the ffmpeg program only to redraw it; the file is
# kept in the repository.
set -eu
cd "$(dirname "$0")/../content"
FFMPEG=${FFMPEG:-ffmpeg}
FONT=${FONT:-/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc}
mkdir -p video
"$FFMPEG" -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0x0f2340:s=480x270:r=25:d=4" \
    -f lavfi -i "color=c=0xf2c14e:s=64x20:r=25:d=4" \
    -f lavfi -i "sine=f=440:r=44100:d=4" \
    -filter_complex "[0][1]overlay=x='-64+t*136':y=176,drawbox=y=196:h=74:w=iw:color=0x1d4e6e:t=fill,drawtext=fontfile=$FONT:text='夜航船首航  汐城—枫渡':fontcolor=white:fontsize=28:x=(w-tw)/2:y=60[v];[2]volume=0.2[a]" \
    -map "[v]" -map "[a]" \
    -c:v libx264 -profile:v baseline -level 3.0 -pix_fmt yuv420p -crf 30 \
    -c:a aac -b:a 48k -ac 1 \
    -movflags +faststart -map_metadata -1 -fflags +bitexact \
    video/night-ferry.mp4
