#!/usr/bin/env bash
# Hears the app through Orca, the desktop's screen reader, as a blind reader uses it: keys alone
# on the app's window under Xvfb, the app against the stand-in server, Orca on this session's own
# session and accessibility bus with a speech server that says nothing, and what Orca says read
# from its log. One scenario a run (scripts/lib/orca_check.py names them); fails when Orca says
# what it must not (a character of a password) or does not say what a reader needs (a screen's
# title as it opens, a field's name as it takes the focus, the focus given back).
#   scripts/orca-check.sh SCENARIO [ARGUMENTS FOR THE APP...]
# Needs a build (build/, or $QIYU_BUILD_DIR). What Orca said is printed at the end; the whole logs
# are kept in $QIYU_ORCA_LOGS when it names a folder. With QIYU_ORCA_KEYS=1 the keys' way over the
# accessibility bus is watched too and summed up at the end (scripts/lib/orca_keys.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
. "$root/scripts/page-engine-sandbox.sh"

. "$root/scripts/lib/own-session.sh"
scenario=${1:?a scenario}
shift
. "$root/scripts/lib/accessibility-bus.sh"
. "$root/scripts/lib/orca-session.sh"

start_accessibility_bus
if [ -n "${QIYU_ORCA_KEYS:-}" ]; then
  # Every key Qt's bridge asks the registry about, and every answer on the bus (orca_keys.py).
  dbus-monitor --address "$a11y_address" \
    "type='method_call',interface='org.a11y.atspi.DeviceEventController',member='NotifyListenersSync'" \
    "type='method_return'" "type='error'" >"$work/keys.log" 2>&1 &
  pids+=("$!")
  # It has taken its place on the bus once it has said its first message (its name).
  await_while_alive "$!" "dbus-monitor on the accessibility bus" test -s "$work/keys.log"
fi
start_stand_in_server
start_display
start_orca
app_arguments=("$@")
if [ "$scenario" = video-poster ]; then
  # Started as from a push of the video article, as a reader who opens the push does.
  printf '%s\n' '{"aps":{"alert":"视频：夜航船首航"},"type":0,"id":"2361004","classid":"2361"}' >"$work/push.json"
  app_arguments+=(--push "$work/push.json")
fi
start_app "${app_arguments[@]}"

status=0
# What a scenario needs to open a screen in the running app as a second start hands it over.
export QIYU_ORCA_APP="$build/src/qiyu" QIYU_ORCA_DATA="$work/data" QIYU_ORCA_SCREENS="$root/docs/screens.md"
PYTHONPATH="$root/scripts/lib" /usr/bin/python3 "$root/scripts/lib/orca_check.py" "$scenario" "$orca_log" \
  "$app_pid" "$patience" || status=$?
if [ -n "${QIYU_ORCA_KEYS:-}" ]; then
  echo "-- the keys (Qt's bridge waits 100 ms for the registry's answer):"
  PYTHONPATH="$root/scripts/lib" /usr/bin/python3 "$root/scripts/lib/orca_keys.py" "$work/keys.log" "$orca_log" "$work/app.log" || true
fi
if [ "$status" -ne 0 ]; then
  echo "-- Orca's own output:"
  tail -n 20 "$work/orca.out"
  echo "-- the app's log:"
  tail -n 40 "$work/app.log"
fi
# $QIYU_ORCA_LOGS: a folder to keep Orca's whole log and the app's in.
if [ -n "${QIYU_ORCA_LOGS:-}" ]; then
  mkdir -p "$QIYU_ORCA_LOGS"
  cp "$orca_log" "$QIYU_ORCA_LOGS/orca-$scenario.log"
  cp "$work/app.log" "$QIYU_ORCA_LOGS/app-$scenario.log"
  [ ! -f "$work/keys.log" ] || cp "$work/keys.log" "$QIYU_ORCA_LOGS/keys-$scenario.log"
fi
exit "$status"
