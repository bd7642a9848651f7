#!/usr/bin/env bash
# Reads the app as a screen reader does: starts a private session bus with the desktop's
# accessibility bus (at-spi2-core) under Xvfb, runs the app against the stand-in server with Qt's
# accessibility on, and prints the tree of the news home, an article, its comments and the
# sign-in form (role, name, states) through pyatspi, moving between them by the objects' own
# actions. Fails when the news home shows a row that is not a list item named by its title, or a
# button without a name. Needs a build (build/, or $QIYU_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
patience=${QIYU_SCREEN_READER_PATIENCE:-90}
. "$root/scripts/page-engine-sandbox.sh"

. "$root/scripts/lib/own-session.sh"
. "$root/scripts/lib/accessibility-bus.sh"

# The accessibility bus and its registry, started now rather than on the app's first call.
start_accessibility_bus || exit 1

"$build/demo/qiyu-demo-server" --port 0 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do grep -q listening "$work/server.log" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$work/server.log")
[ -n "$base" ] || { echo "the stand-in server did not start"; cat "$work/server.log"; exit 1; }

# Xvfb picks a free display itself and says which (other tests run displays of their own).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
display=:$(head -n 1 "$work/display")

mkdir -p "$work/data"
QIYU_SERVER_BASE="$base" QIYU_DATA_DIR="$work/data" QIYU_STORE_LOOKUP_URL="$base/lookup" \
  QIYU_PLACE="中国|岑州省|梧陂市|湖滨路|城南街道|18号|25.50|119.25" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$build/src/qiyu" >"$work/app.log" 2>&1 &
pids+=($!)

status=0
/usr/bin/python3 "$root/scripts/lib/screen_reader_tree.py" "$patience" || status=$?
if [ "$status" -ne 0 ]; then
  echo "-- the app's log:"
  tail -n 40 "$work/app.log"
fi
exit "$status"
