#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole suite: the unit, screen and
# end-to-end tests, then the display-free layers again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the stores' tests under ThreadSanitizer, then a bounded libFuzzer
# run of reply parsing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

echo "== build and test"
QIYU_BUILD_DIR="$root/build" "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== sanitizers (ASan + UBSan) on the display-free layers"
QIYU_BUILD_DIR="$root/build-asan" QIYU_BUILD_TYPE=Debug "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=ON -DQIYU_SANITIZE=ON -DQIYU_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== ThreadSanitizer on the stores (background synchronisation racing main-thread reads)"
QIYU_BUILD_DIR="$root/build-tsan" QIYU_BUILD_TYPE=Debug QIYU_BUILD_TARGET=tests_db "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=ON -DQIYU_TSAN=ON -DQIYU_BENCH=OFF
(cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j "$jobs" --timeout 300 -R '^(ColumnRace|ColumnSyncTest|DBUtilsTest|DaoTest)\.')

echo "== fuzzing reply parsing (bounded)"
QIYU_BUILD_DIR="$root/build-fuzz" QIYU_BUILD_TYPE=Debug CC=clang CXX=clang++ "$root/scripts/build.sh" \
  -DQIYU_CORE_ONLY=ON -DQIYU_FUZZ=ON -DQIYU_BENCH=OFF
for fuzzer in "$root"/build-fuzz/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue # not the build's *_autogen folders
  corpus="$root/tests/fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$root/build-fuzz/corpus-$(basename "$fuzzer")"
  ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="${QIYU_FUZZ_SECONDS:-30}" -max_len=65536 \
    "$root/build-fuzz/corpus-$(basename "$fuzzer")" $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 3
done
echo "all test stages passed"
