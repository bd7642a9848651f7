#!/usr/bin/env bash
# Draws the two 20 s clips the video cost benchmark plays, into the folder given (the build
# folder's bench-clips/ by default); a clip already there is kept. The same clips every time:
# FFmpeg's test pattern and a tone, encoded without metadata or time stamps of the day.
#   1080p.mp4  H.264 of 1920 × 1080 at 30 pictures a second, AAC stereo at 48 kHz
#   2160p.mp4  H.264 of 3840 × 2160 at 30 pictures a second, AAC stereo at 48 kHz
set -euo pipefail
out=${1:?usage: video_clips.sh FOLDER}
mkdir -p "$out"
draw() {
  local name=$1 size=$2
  [ -s "$out/$name" ] && return 0
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=s=$size:r=30:d=20" \
    -f lavfi -i "sine=f=440:beep_factor=4:r=48000:d=20" \
    -c:v libx264 -preset veryfast -crf 23 -g 60 -pix_fmt yuv420p \
    -c:a aac -b:a 128k -ac 2 -movflags +faststart -map_metadata -1 -fflags +bitexact \
    "$out/$name.part.mp4"
  mv "$out/$name.part.mp4" "$out/$name"
}
draw 1080p.mp4 1920x1080
draw 2160p.mp4 3840x2160
