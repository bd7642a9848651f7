#!/usr/bin/env bash
# Start-up to the first rows of the news home, measured in one run against the stand-in server on
# loopback: from process start to the first rows painted without a cache and with one, when the
# first page-0 reply reached the app, and the server's own answer time for the same request.
# Targets: cached rows are painted before the network answers; network rows are painted within
# 100 ms of their reply. Run after a build (QIYU_BUILD_DIR chooses the build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
work=$(mktemp -d)
log="$work/server.log"
"$build/demo/qiyu-demo-server" --port 0 >"$log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$log")
[ -n "$base" ] || { echo "stand-in server did not start" >&2; exit 1; }
. "$root/scripts/page-engine-sandbox.sh"

now_ms() { date +%s%3N; }
# One start of the app over the data folder $1; prints "<event> <ms after start>" lines.
run_app() {
  local data=$1 probe="$work/probe.$RANDOM"
  local start
  start=$(now_ms)
  QT_QPA_PLATFORM=offscreen QIYU_DATA_DIR="$data" QIYU_SERVER_BASE="$base" QIYU_FIRST_ROWS_FILE="$probe" \
    QIYU_SCREENSHOT="$work/shot.png" QIYU_SCREENSHOT_AFTER_MS=9000 "$build/src/qiyu" >/dev/null 2>&1
  awk -v s="$start" '{ print $1, $2 - s }' "$probe"
}
event() { awk -v e="$1" '$1 == e { print $2 }' <<<"$2"; }

data="$work/data"
mkdir -p "$data"
cold=$(run_app "$data")
warm=$(run_app "$data")

# The server's own time for the same request, best of 5.
best=""
for _ in 1 2 3 4 5; do
  t=$(curl -s -o /dev/null -w '%{time_total}' \
    --data 'action=get_news_list&classid=2&page=0&limit=10&rtime=&version=3.9&udid=&mt=1&oauth_token=' \
    "$base/app/mobile/zorvpush.php")
  ms=$(awk -v t="$t" 'BEGIN { printf "%.1f", t * 1000 }')
  if [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
done

cold_net=$(event network "$cold"); cold_reply=$(event reply "$cold")
warm_cached=$(event cached "$warm"); warm_net=$(event network "$warm"); warm_reply=$(event reply "$warm")
echo "first rows of the news home (ms after process start; the launch screen holds 3.1 s + 2.0 s fade)"
echo "  without cache: reply ${cold_reply:-?}  rows painted ${cold_net:-?}"
echo "  with cache:    cached rows painted ${warm_cached:-?}  reply ${warm_reply:-?}  rows painted ${warm_net:-?}"
echo "  server answer for the same request: ${best} ms"
status=0
if [ -n "$warm_cached" ] && [ -n "$warm_reply" ] && [ "$warm_cached" -le "$warm_reply" ]; then
  echo "  cached rows before the network answer: yes"
else
  echo "  cached rows before the network answer: NO"; status=1
fi
for pair in "$cold_reply:$cold_net" "$warm_reply:$warm_net"; do
  r=${pair%%:*} n=${pair##*:}
  if [ -z "$r" ] || [ -z "$n" ] || [ $((n - r)) -gt 100 ]; then
    echo "  network rows within 100 ms of their reply: NO ($r -> $n)"; status=1
  else
    echo "  network rows within 100 ms of their reply: yes ($((n - r)) ms)"
  fi
done
exit $status
