# shellcheck shell=bash
# Tests that mostly wait, run in the background beside the stages that follow (sourced by
# scripts/test.sh): beside BUILD_DIR NAME [VAR=VALUE ...] starts the build folder's plays (label
# plays, two at a time) into BUILD_DIR/plays.log, once the folder's tests are listed, so that
# the stage's own ctest there can start at once; beside_done waits for them, adds their times to
# the script's `timings` and fails where one failed; beside_end ends those still running, with
# their tests (the script ended early).
beside_pids=()
beside_names=()
beside_logs=()
beside() {
  local dir=$1 name=$2
  shift 2
  # The tests are listed first, here: a test program newer than its list is listed again by
  # each ctest that reads it, and two at once in one folder write over each other's list while
  # the other reads it (CMake's parse error, or tests left out).
  (cd "$dir" && env "$@" ctest -N >/dev/null 2>&1) || true
  ( started=$SECONDS
    status=0
    cd "$dir" || exit 1
    # ctest in a process group of its own, ended with its tests: told to end, ctest goes alone
    # and leaves them running. Not a session of its own: where the kernel shares the processors
    # out by session (autogroup), the background work's lower priority would count only against
    # its own session, not against the plays.
    set -m
    env "$@" ctest --output-on-failure -j 2 --timeout 300 -L plays &
    set +m
    trap 'kill -TERM -- -$! 2>/dev/null; exit 143' TERM
    wait $! || status=$?
    echo "$((SECONDS - started))" >"$dir/plays.seconds"
    exit $status ) >"$dir/plays.log" 2>&1 &
  beside_pids+=($!)
  beside_names+=("$name")
  beside_logs+=("$dir/plays.log")
}
# Each failed test of a log and the first lines of what failed it, short enough to be seen at the
# end of a long run's output.
beside_digest() {
  grep -E -A2 '^\[  FAILED  \] .*\([0-9]+ ms\)$|: Failure$' "$1" | grep -vE '^--$|: Failure$|^Failed$' | cut -c1-400 | head -n 60
}
beside_done() {
  local failed=0 i digests=()
  for i in "${!beside_pids[@]}"; do
    if wait "${beside_pids[$i]}"; then
      tail -n 3 "${beside_logs[$i]}"
    else
      echo "${beside_names[$i]} FAILED:"; cat "${beside_logs[$i]}"; failed=1
      digests+=("${beside_names[$i]}: what failed" "$(beside_digest "${beside_logs[$i]}")")
    fi
    timings+=("$(printf '%5ds  %s' "$(cat "$(dirname "${beside_logs[$i]}")/plays.seconds" 2>/dev/null || echo 0)" "${beside_names[$i]}")")
  done
  beside_pids=()
  beside_names=()
  beside_logs=()
  [ ${#digests[@]} -eq 0 ] || printf '%s\n' "${digests[@]}"
  return $failed
}
beside_end() {
  local pid
  for pid in "${beside_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  beside_pids=()
  beside_names=()
  beside_logs=()
}
