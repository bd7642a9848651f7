#!/usr/bin/env bash
# Two sessions at once, as two tests that read the app run side by side: each starts its
# accessibility bus and registry as the app's readers do (scripts/lib/accessibility-bus.sh), the
# second once the first one's bus stands. Each then finds, at its bus's address, still its own bus
# (the same bus id as when it started, not the other session's) with the registry on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = session ]; then
  # session FOLDER ME OTHER [after]: tells and hears the other session through files in FOLDER.
  shared=$2 me=$3 other=$4
  . "$root/scripts/lib/own-session.sh"
  . "$root/scripts/lib/accessibility-bus.sh"
  # A session that fails lets the other one go.
  trap 'touch "$shared/abort"' ERR
  await() { until [ -e "$shared/$1" ]; do [ ! -e "$shared/abort" ] || exit 1; sleep 0.1; done; }
  bus_id() {
    dbus-send --bus="$a11y_address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetId | tr -d ' '
  }
  [ "${5:-}" != after ] || await "$other.started"
  start_accessibility_bus
  first=$(bus_id)
  echo "$first" >"$shared/$me.id"
  touch "$shared/$me.started"
  await "$other.started"
  now=$(bus_id || true)
  [ "$now" = "$first" ] || { echo "FAULT: session $me's bus address reaches bus '$now', not its own '$first'"; false; }
  dbus-send --bus="$a11y_address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry | grep -q true \
    || { echo "FAULT: session $me's registry does not run"; false; }
  touch "$shared/$me.checked"
  # Its bus stays until the other session has checked its own.
  await "$other.checked"
  exit 0
fi

shared=$(mktemp -d)
trap 'rm -rf "$shared"' EXIT
"$0" session "$shared" one two & one=$!
"$0" session "$shared" two one after & two=$!
status=0
wait "$one" || status=1
wait "$two" || status=1
[ "$status" -eq 0 ] || { echo "FAULT: a session did not keep its own accessibility bus"; exit 1; }
[ "$(cat "$shared/one.id")" != "$(cat "$shared/two.id")" ] || { echo "FAULT: the two sessions share one bus"; exit 1; }
echo "each session kept its own accessibility bus: $(cat "$shared/one.id"), $(cat "$shared/two.id")"
