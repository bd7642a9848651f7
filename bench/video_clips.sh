#!/usr/bin/env bash
# Draws the clips the video benchmarks play, into the folder given (the build folder's
# bench-clips/ by default); a clip already there is kept. The same clips every time: FFmpeg's test
# pattern and a tone, encoded without metadata or time stamps of the day.
#   1080p.mp4        H.264 of 1920 × 1080 at 30 pictures a second, AAC stereo at 48 kHz, 20 s
#   2160p.mp4        H.264 of 3840 × 2160 at 30 pictures a second, AAC stereo at 48 kHz, 20 s
# and, for bench/video_in_step.sh, two heavy ones whose every picture says which it is: a band
# a third of the way down, a twelfth of the picture high (clear of the player's bars and of its
# wheel), holds its number in ten blocks a twelfth of the
# picture wide, white for 1 (the lowest bit second from the left), between a black block and a
# white one that mark the band; each whole second from 1 s the picture is white but for the band
# while a loud 1 kHz beep of 0.1 s sounds over a quiet hum:
#   heavy-1080p.mp4  H.264 (High) of 1920 × 1080 at 30 a second and 110 Mbit/s (moving noise over
#                    the pattern, as a camera's grain), 20 s
#   hevc-2160p.mp4   H.265 of 3840 × 2160 at 30 a second and 40 Mbit/s, 13 s
# The heavy ones take minutes to encode on a small machine (QIYU_CLIP_THREADS encoder threads, 2).
set -euo pipefail
out=${1:?usage: video_clips.sh FOLDER}
threads=${QIYU_CLIP_THREADS:-2}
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

# The pictures of a marked clip: the pattern under `noise`, white at each whole second, the band.
marked() { # size, seconds, noise
  local code="" bit
  for bit in 0 1 2 3 4 5 6 7 8 9; do
    code+=",drawbox=x=iw*$((bit + 1))/12:y=ih/3:w=iw/12:h=ih/12:color=white:t=fill:enable='mod(floor(n/pow(2\\,$bit))\\,2)'"
  done
  echo "testsrc2=s=$1:r=30:d=$2,noise=alls=$3:allf=t,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(n\\,30)*eq(mod(n\\,30)\\,0)',drawbox=x=0:y=ih/3:w=iw:h=ih/12:color=black:t=fill$code,drawbox=x=iw*11/12:y=ih/3:w=iw/12:h=ih/12:color=white:t=fill"
}
beeps() { # seconds
  local one="0.05*sin(2*PI*400*t)+0.5*sin(2*PI*1000*t)*gte(t,1)*lt(mod(t,1),0.1)"
  echo "aevalsrc=exprs='$one|$one':s=48000:d=$1"
}
drawMarked() { # name, size, seconds, noise, encoder options…
  local name=$1 size=$2 seconds=$3 noise=$4
  shift 4
  [ -s "$out/$name" ] && return 0
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$(marked "$size" "$seconds" "$noise")" -f lavfi -i "$(beeps "$seconds")" \
    "$@" -pix_fmt yuv420p -c:a aac -b:a 128k -movflags +faststart -map_metadata -1 -fflags +bitexact "$out/$name.part.mp4"
  mv "$out/$name.part.mp4" "$out/$name"
}
drawMarked heavy-1080p.mp4 1920x1080 20 20 -c:v libx264 -preset veryfast -b:v 110M -maxrate 120M -bufsize 60M -threads "$threads"
drawMarked hevc-2160p.mp4 3840x2160 13 12 -c:v libx265 -preset ultrafast -b:v 40M -x265-params "pools=$threads:log-level=error" \
  -tag:v hvc1
