#!/usr/bin/env bash
# What playing a 20 s clip costs through the app's player against FFmpeg's own player, in one run
# (see bench_video_cost.cpp): draws the clips on first use into the build folder, starts a sound
# server with a null device for both players, and a display (Xvfb) where there is none, and runs
# everything pinned to two processors (QIYU_BENCH_CPUS, 4,5 by default), QIYU_BENCH_RUNS runs each
# (3). Run after a build (QIYU_BUILD_DIR chooses the build folder; QIYU_BENCH_BINARY another build
# of the benchmark, to be run with `--program` naming its video process).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
cpus=${QIYU_BENCH_CPUS:-4,5}
runs=${QIYU_BENCH_RUNS:-3}
clips="$build/bench-clips"
"$root/bench/video_clips.sh" "$clips"

if [ -z "${DISPLAY:-}" ] && [ -z "${QIYU_BENCH_NO_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  # The same again with a display of its own, a phone-window-sized screen's worth.
  exec xvfb-run -a -s "-screen 0 1280x800x24" env QIYU_BENCH_NO_XVFB=1 "$0" "$@"
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" HOME="$runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --load="module-null-sink sink_name=bench" --load=module-native-protocol-unix >"$runtime/pulse.log" 2>&1 &
pulse=$!
trap 'kill $pulse 2>/dev/null || true; wait $pulse 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do [ -S "$runtime/pulse/native" ] && break; sleep 0.1; done
[ -S "$runtime/pulse/native" ] || { echo "the sound server did not start" >&2; cat "$runtime/pulse.log" >&2; exit 1; }
export PULSE_SERVER="unix:$runtime/pulse/native" SDL_AUDIODRIVER=pulseaudio
. "$root/scripts/page-engine-sandbox.sh"

# Each clip holds 600 pictures (20 s at 30 a second): a run that shows fewer than 95 % fails.
taskset -c "$cpus" "${QIYU_BENCH_BINARY:-$build/bench/bench_video_cost}" --runs "$runs" --pictures 600 \
  --clip "1080p=$clips/1080p.mp4" --clip "2160p=$clips/2160p.mp4" "$@"
