#!/usr/bin/env bash
# The plays that scripts/test.sh runs beside its stages (scripts/lib/beside.sh), each on a build
# folder of its own whose tests are scripts: only the plays run; a play that fails fails the run
# and its log is shown; plays ended early (the script failed, or was stopped) go with their tests.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/beside.sh"
timings=()
work=$(mktemp -d)
left=""
cleanup() {
  [ -z "$left" ] || kill -KILL "$left" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# waits_for SECONDS COMMAND...: true once the command holds, false when the patience ran out.
waits_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# folder NAME PLAY: a build folder whose play runs PLAY (a shell script's body), beside a test
# that is no play and fails.
folder() {
  local dir=$work/$1
  mkdir -p "$dir"
  printf '#!/bin/sh\n%s\n' "$2" >"$dir/play.sh"
  chmod +x "$dir/play.sh"
  cat >"$dir/CTestTestfile.cmake" <<CTEST
add_test(play "$dir/play.sh")
set_tests_properties(play PROPERTIES LABELS plays)
add_test(not-a-play "/bin/false")
CTEST
  echo "$dir"
}

# A play that passes: the run goes on.
dir=$(folder passes 'exit 0')
beside "$dir" "a play that passes"
beside_done >"$work/passes.out" 2>&1 || fail "a play that passes failed the run: $(cat "$work/passes.out")"

# A play that fails: the run fails, and says what the play said.
dir=$(folder fails 'echo "the sound broke for 300 ms"; exit 1')
beside "$dir" "a play that fails"
if beside_done >"$work/fails.out" 2>&1; then
  fail "a play that failed passed the run"
fi
grep -q "a play that fails FAILED" "$work/fails.out" || fail "the failed play was not named: $(cat "$work/fails.out")"
grep -q "the sound broke for 300 ms" "$work/fails.out" || fail "the failed play's log was not shown"

# A play of a test program that fails after a long log: what failed it is said again at the end,
# where a long run's output is cut to be read.
dir=$(folder digest 'i=0; while [ $i -lt 500 ]; do echo "a line of the log $i"; i=$((i + 1)); done
printf "%s\n" "/src/VideoSoundTest.cpp:535: Failure" "Failed" "flash 58 is -73 ms from its beep" "[  FAILED  ] Servers/Sound.Play/OnAHeadset (307675 ms)"
exit 1')
beside "$dir" "a long play that fails"
beside_done >"$work/digest.out" 2>&1
tail -n 4 "$work/digest.out" | grep -q "flash 58 is -73 ms from its beep" \
  || fail "what failed the play was not said at the end: $(tail -n 8 "$work/digest.out")"
tail -n 4 "$work/digest.out" | grep -q "FAILED  \] Servers/Sound.Play/OnAHeadset" || fail "the failed test was not named at the end"

# Plays ended early: once the play runs, the script's end ends them, the play's own process too.
dir=$(folder ended "echo \$\$ >'$work/ended.pid'; exec sleep 600")
beside "$dir" "plays ended early"
if ! waits_for 60 test -s "$work/ended.pid"; then
  fail "the play never started: $(cat "$dir/plays.log")"
else
  left=$(cat "$work/ended.pid")
  beside_end
  waits_for 60 sh -c "! kill -0 $left 2>/dev/null" || fail "the play's process $left outlived the script's end by a minute"
fi

# A folder whose tests are listed as a test program's are (CMake's gtest_discover_tests, PRE_TEST):
# its list written again, a part at a time, wherever it is older than the program. The stage's
# own ctest starts there as soon as the plays have: it reads the whole list.
dir=$(folder listed 'exit 0')
touch "$dir/program"
cat >>"$dir/CTestTestfile.cmake" <<CTEST
if(NOT EXISTS "$dir/listed.cmake" OR NOT "$dir/listed.cmake" IS_NEWER_THAN "$dir/program")
  file(WRITE "$dir/listed.cmake" "add_test(listed-first /bin/true)\n")
  execute_process(COMMAND sleep 5)
  file(APPEND "$dir/listed.cmake" "add_test(listed-second /bin/true)\n")
endif()
include("$dir/listed.cmake")
CTEST
beside "$dir" "plays beside a stage's ctest"
if waits_for 60 test -s "$dir/listed.cmake"; then
  (cd "$dir" && ctest -N) >"$work/listed.out" 2>&1
  grep -q "Total Tests: 4" "$work/listed.out" && ! grep -q "Error" "$work/listed.out" ||
    fail "the stage's ctest read a list being written: $(cat "$work/listed.out")"
else
  fail "the folder's tests were never listed"
fi
beside_done >/dev/null 2>&1 || fail "the plays beside a stage's ctest failed: $(cat "$dir/plays.log")"

[ "$failures" -eq 0 ] && echo "all held"
exit $((failures > 0))
