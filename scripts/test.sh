#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole suite: the unit, screen and
# end-to-end tests (with one crash-hunt walk on the real page engine), then the display-free
# layers again under AddressSanitizer and UndefinedBehaviorSanitizer (the stores' race test
# included), the crash hunt and the player hunt under the same sanitizers, the player hunt again
# under ThreadSanitizer (a build of its targets alone), then a bounded libFuzzer run of every fuzz
# target. The plays of a video's sound on the tests' own sound servers (label plays), which mostly
# wait, run beside the sanitizer builds, tests and fuzzers instead of holding ctest's slots; the
# hunts come after them. At the end it prints how long each stage took, so that every change sees
# what it costs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
. "$root/scripts/page-engine-sandbox.sh"
. "$root/scripts/lib/beside.sh" # the plays, run beside the stages

timings=()
stage_start=0
current=""
stage() { # stage NAME: ends the stage before (if any) and starts NAME
  local now=$SECONDS
  if [ -n "$current" ]; then timings+=("$(printf '%5ds  %s' $((now - stage_start)) "$current")"); fi
  current=$1
  stage_start=$now
  [ -z "$current" ] || echo "== $current"
}
report() {
  stage ""
  beside_end
  echo "stage times ($jobs cores):"
  printf '  %s\n' "${timings[@]}"
  printf '  %5ds  total\n' "$SECONDS"
}
trap report EXIT

stage "install dependencies"
"$root/scripts/install-deps.sh"

stage "build"
QIYU_BUILD_DIR="$root/build" "$root/scripts/build.sh"
stage "test"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300 -LE plays)
beside "$root/build" "(beside the stages after it) the plays of the video's sound"
# The builds, the sanitizer tests and the fuzzers after this are background work to the plays, which
# judge what a reader sees and hears as it happens: they yield the processors to them (nice), as a
# reader's own background work would to the video in front. The hunts, which judge time themselves
# (a walk of so many seconds, a main thread's answer), run once the plays have ended, on their own.
low() { nice -n 19 "$@"; }

# One clang build serves the sanitizer tests, the crash hunt and the fuzz targets: everything in
# it carries AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's coverage
# instrumentation. It compiles the screens for the hunt but not the widget test programs, which
# the build above has run already.
stage "build with sanitizers (ASan + UBSan): display-free tests, the app for the crash hunt, fuzz targets"
QIYU_BUILD_DIR="$root/build-san" QIYU_BUILD_TYPE=Debug CC=clang CXX=clang++ low "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=OFF -DQIYU_WIDGET_TESTS=OFF -DQIYU_SANITIZE=ON -DQIYU_FUZZ=ON -DQIYU_BENCH=OFF
stage "test with sanitizers"
beside "$root/build-san" "(beside the stages after it) the plays of the video's sound with sanitizers" \
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
(cd "$root/build-san" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  low ctest --output-on-failure -j "$jobs" --timeout 300 -LE 'hunt|plays')

# The player, its sound thread and the video process under ThreadSanitizer: a build of the player
# hunt's targets alone, and the hunt's short walks there.
stage "build the player hunt with ThreadSanitizer (the player, its sound, the video process)"
QIYU_BUILD_DIR="$root/build-tsan" CC=clang CXX=clang++ QIYU_BUILD_TARGET=qiyu_player_hunt low "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=OFF -DQIYU_WIDGET_TESTS=OFF -DQIYU_TSAN=ON -DQIYU_BENCH=OFF

stage "fuzz reply parsing, mapping and the sanitiser (bounded, side by side)"
fuzz_pids=()
for fuzzer in "$root"/build-san/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue # not the build's *_autogen folders
  name=$(basename "$fuzzer")
  corpus="$root/tests/fuzz/corpus/$name"
  mkdir -p "$root/build-san/corpus-$name"
  log="$root/build-san/$name.log"
  ( if ASAN_OPTIONS=detect_leaks=0 low "$fuzzer" -max_total_time="${QIYU_FUZZ_SECONDS:-30}" -max_len=65536 \
        "$root/build-san/corpus-$name" $( [ -d "$corpus" ] && echo "$corpus" ) >"$log" 2>&1; then
      echo "$name: $(tail -n 1 "$log")"
    else
      echo "$name FAILED:"; tail -n 60 "$log"; exit 1
    fi ) &
  fuzz_pids+=($!)
done
for pid in "${fuzz_pids[@]}"; do wait "$pid"; done
stage "the plays of the video's sound, as they end"
failed=()
beside_done || failed+=("the plays of the video's sound (above, before the hunts)")

# A seeded random walk over the whole app, a few seeds side by side for a bounded time each; a
# crash, a sanitizer report or a main thread blocked for more than 2 s fails it.
stage "crash hunt under the sanitizers (random walk, fixed seeds)"
(cd "$root/build-san" && ctest --output-on-failure -j "$jobs" -L hunt) || failed+=("the crash hunt")
stage "player hunt under ThreadSanitizer (random walk, fixed seeds)"
(cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" -L hunt -R player_hunt) || failed+=("the player hunt under ThreadSanitizer")
stage ""
# What failed since the plays began fails the run, once every one of them has had its say.
if [ ${#failed[@]} -gt 0 ]; then
  printf '%s FAILED\n' "${failed[@]}"
  exit 1
fi
echo "all test stages passed"
