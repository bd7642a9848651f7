#!/bin/sh
# Draws the player hunt's clips into the folder given (a clip already there is kept), the same
# clips every time. Each is small and short so that the hunt gets through many of them; each has a
# tone all along where it has sound, so that the ear on the sound server hears whenever it plays.
#   h264-aac.mp4      H.264 + AAC (44.1 kHz stereo), key pictures a second apart, index first; 8 s
#   far-keys.mp4      H.264 + AAC (48 kHz mono), key pictures 10 s apart, index first; 12 s
#   index-last.mp4    H.264 + AAC, the index at the end of the file; 8 s
#   vp9-opus.mp4      VP9 + Opus; 8 s
#   no-sound.mp4      H.264 alone; 8 s
#   mjpeg-pcm.mov     Motion JPEG + 16-bit PCM in a QuickTime file; 6 s
#   hevc-ac3.mp4      H.265 + AC-3 (48 kHz, 5.1); 8 s
# Beside each, NAME.frames says what FFmpeg's own reading finds in it, for the hunt to judge how far
# a copy cut short plays: "sound 1" or "sound 0", then each picture's packet in the file's order
# (its time, size and place).
set -eu
out=${1:?usage: make_hunt_clips.sh FOLDER}
mkdir -p "$out"
draw() { # name, seconds, size, audio rate, audio layout ("" for none), then ffmpeg output options
  name=$1 seconds=$2 size=$3 rate=$4 layout=$5
  shift 5
  [ -s "$out/$name" ] && return 0
  ext=${name##*.}
  if [ -n "$layout" ]; then
    set -- -f lavfi -i "sine=frequency=440:sample_rate=$rate:duration=$seconds,volume=0.3,aformat=channel_layouts=$layout" "$@"
  fi
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=s=$size:r=25:d=$seconds" "$@" \
    -map_metadata -1 -fflags +bitexact "$out/$name.part.$ext"
  mv "$out/$name.part.$ext" "$out/$name"
}
frames() { # name
  [ -s "$out/$1.frames" ] && return 0
  { if [ -n "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$out/$1")" ]; then
      echo "sound 1"
    else
      echo "sound 0"
    fi
    ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size,pos -of compact=p=0 "$out/$1"
  } >"$out/$1.frames.part"
  mv "$out/$1.frames.part" "$out/$1.frames"
}
x264="-c:v libx264 -preset veryfast -pix_fmt yuv420p -crf 32"
draw h264-aac.mp4 8 320x180 44100 stereo $x264 -g 25 -c:a aac -b:a 64k -movflags +faststart
draw far-keys.mp4 12 320x180 48000 mono $x264 -g 250 -keyint_min 250 -sc_threshold 0 -c:a aac -b:a 64k -movflags +faststart
draw index-last.mp4 8 320x180 48000 stereo $x264 -g 50 -c:a aac -b:a 64k
draw vp9-opus.mp4 8 320x180 48000 stereo -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k -g 50 -c:a libopus -b:a 64k -movflags +faststart
draw no-sound.mp4 8 320x180 48000 "" $x264 -g 50 -movflags +faststart
draw mjpeg-pcm.mov 6 320x180 22050 stereo -c:v mjpeg -q:v 8 -pix_fmt yuvj420p -c:a pcm_s16le
draw hevc-ac3.mp4 8 320x180 48000 5.1 -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p -crf 34 -tag:v hvc1 -c:a ac3 -b:a 192k -movflags +faststart
for clip in h264-aac.mp4 far-keys.mp4 index-last.mp4 vp9-opus.mp4 no-sound.mp4 mjpeg-pcm.mov hevc-ac3.mp4; do
  frames "$clip"
done
