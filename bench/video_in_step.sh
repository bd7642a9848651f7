#!/usr/bin/env bash
# Heavy videos through the app's player and through FFmpeg's own player in one run (see
# bench_video_in_step.cpp): 1080p H.264 at 110 Mbit/s and 2160p H.265, both players pinned to the
# same two processors (QIYU_BENCH_CPUS, 4,5 by default) beside a busy loop on each of them
# (QIYU_BENCH_BUSY loops, 2 by default; 0 for idle processors), QIYU_BENCH_RUNS runs each way (2).
# Draws the clips on first use into the build folder (minutes on a small machine), and gives the
# players a display of their own (Xvfb). Run after a build (QIYU_BUILD_DIR chooses the build
# folder). Not part of the tests: it prints what it measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
cpus=${QIYU_BENCH_CPUS:-4,5}
busy=${QIYU_BENCH_BUSY:-2}
runs=${QIYU_BENCH_RUNS:-2}
clips="$build/bench-clips"
"$root/bench/video_clips.sh" "$clips"

if [ -z "${QIYU_BENCH_ON_XVFB:-}" ]; then
  # A display of its own, whatever the desktop has: nothing else draws there, and its root is black.
  exec xvfb-run -a -s "-screen 0 1280x800x24 -br" env QIYU_BENCH_ON_XVFB=1 "$0" "$@"
fi
. "$root/scripts/page-engine-sandbox.sh"
"$build/bench/bench_video_in_step" --cpus "$cpus" --busy "$busy" --runs "$runs" \
  --clip "heavy 1080p H.264=$clips/heavy-1080p.mp4:20" --clip "2160p H.265=$clips/hevc-2160p.mp4:13" "$@"
