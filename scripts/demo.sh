#!/usr/bin/env bash
# Builds the app and runs it against the bundled stand-in server with the sample content. With a
# display the window opens; without one the app runs under Xvfb and a screenshot of the news home
# is saved to build/demo-screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
QIYU_BUILD_DIR="$root/build" "$root/scripts/build.sh"
. "$root/scripts/page-engine-sandbox.sh"
data=$(mktemp -d)
log=$(mktemp)
"$root/build/demo/qiyu-demo-server" --port 0 >"$log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$data" "$log"' EXIT
for _ in $(seq 50); do grep -q listening "$log" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$log")
echo "stand-in server at $base"
export QIYU_SERVER_BASE="$base" QIYU_DATA_DIR="$data"
# The demo's store knows this version, and the reader stands in a city of the province.
export QIYU_STORE_LOOKUP_URL="$base/lookup"
export QIYU_PLACE="${QIYU_PLACE:-中国|岑州省|梧陂市|湖滨路|城南街道|18号|25.50|119.25}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$root/build/src/qiyu"
else
  shot="$root/build/demo-screenshot.png"
  export QIYU_SCREENSHOT="$shot" QIYU_SCREENSHOT_AFTER_MS=${QIYU_SCREENSHOT_AFTER_MS:-8000}
  xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/src/qiyu"
  echo "no display: ran headless under Xvfb; screenshot of the news home saved to $shot"
fi
