# Sourced after own-session.sh and accessibility-bus.sh by a script that hears the app through
# Orca: the stand-in server, an X display, the app and Orca, each started on this session's own
# buses and ended with it. Each start waits for what it needs with real patience ($patience
# seconds, at least 60) and judges by what the process says, never by a pause.
#   start_stand_in_server      sets $base
#   start_display              sets $display and exports DISPLAY
#   start_orca [key=value...]  Orca with its speech in $orca_log (see orca_run.py); sets $orca_pid
#   start_app [arguments...]   the app at $QIYU_SCREEN (414x736 unless set), run through
#                              $QIYU_ORCA_APP_WRAPPER when set (a debugger); sets $app_pid
# Needs a build ($build) and the accessibility bus started (start_accessibility_bus).
patience=${QIYU_ORCA_PATIENCE:-120}
[ "$patience" -ge 60 ] || patience=60
orca_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Waits until `test` (a command) succeeds, while process `pid` lives; false after $patience s.
await_while_alive() {
  local pid=$1 what=$2
  shift 2
  local end=$((SECONDS + patience))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || { echo "FAULT: $what: the process ended" >&2; return 1; }
    [ "$SECONDS" -lt "$end" ] || { echo "FAULT: waited $patience s for $what" >&2; return 1; }
    sleep 0.1
  done
}

start_stand_in_server() {
  "$build/demo/qiyu-demo-server" --port 0 >"$work/server.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  await_while_alive "$pid" "the stand-in server" grep -q '^listening on ' "$work/server.log" \
    || { cat "$work/server.log"; return 1; }
  base=$(sed -n 's/^listening on //p' "$work/server.log")
}

start_display() {
  # Xvfb picks a free display itself and says which (other tests run displays of their own).
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  await_while_alive "$pid" "Xvfb" test -s "$work/display" || { cat "$work/xvfb.log"; return 1; }
  display=:$(head -n 1 "$work/display")
  export DISPLAY=$display
}

start_orca() {
  orca_log=$work/orca.log
  : >"$orca_log"
  # GSettings keeps what Orca sets in memory, not in the reader's own settings.
  GSETTINGS_BACKEND=memory XDG_DATA_HOME="$work/orca-data" XDG_CONFIG_HOME="$work/orca-config" \
    XDG_RUNTIME_DIR="$work/runtime" \
    /usr/bin/python3 "$orca_lib/orca_run.py" "$work/orca-settings" "$orca_log" "$@" \
    >"$work/orca.out" 2>&1 &
  orca_pid=$!
  pids+=("$orca_pid")
  # Orca listens once its registry's loop runs: it has said that it started.
  await_while_alive "$orca_pid" "Orca to start" grep -q "SPEECH OUTPUT: '" "$orca_log" \
    || { tail -n 30 "$work/orca.out" "$orca_log"; return 1; }
}

start_app() {
  mkdir -p "$work/data"
  QIYU_SERVER_BASE="$base" QIYU_DATA_DIR="$work/data" QIYU_STORE_LOOKUP_URL="$base/lookup" \
    QIYU_PLACE="中国|岑州省|梧陂市|湖滨路|城南街道|18号|25.50|119.25" QIYU_SCREEN="${QIYU_SCREEN:-414x736}" \
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ${QIYU_ORCA_APP_WRAPPER:-} "$build/src/qiyu" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}
