#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole suite: the unit, screen and
# end-to-end tests, then the display-free layers again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the stores' race test included), then a bounded libFuzzer run of
# every fuzz target. (-DQIYU_TSAN=ON gives a ThreadSanitizer build for local runs.) At the end it
# prints how long each stage took, so that every change sees what it costs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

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
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

stage "build with sanitizers (ASan + UBSan), display-free layers"
QIYU_BUILD_DIR="$root/build-asan" QIYU_BUILD_TYPE=Debug "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=ON -DQIYU_SANITIZE=ON -DQIYU_BENCH=OFF
stage "test with sanitizers"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 300)

stage "build fuzz targets"
QIYU_BUILD_DIR="$root/build-fuzz" QIYU_BUILD_TYPE=Debug CC=clang CXX=clang++ "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=ON -DQIYU_FUZZ=ON -DQIYU_BENCH=OFF
stage "fuzz reply parsing and the sanitiser (bounded)"
for fuzzer in "$root"/build-fuzz/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue # not the build's *_autogen folders
  corpus="$root/tests/fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$root/build-fuzz/corpus-$(basename "$fuzzer")"
  ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="${QIYU_FUZZ_SECONDS:-30}" -max_len=65536 \
    "$root/build-fuzz/corpus-$(basename "$fuzzer")" $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 3
done
stage ""
echo "all test stages passed"
