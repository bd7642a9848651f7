# Sourced by a script that runs the app on the side: runs that script again on a session bus of its
# own, so that nothing of the desktop's is read or changed, and gives it a work folder ($work) and
# a list of processes ($pids) that are ended, like the folder removed, when the script exits.
if [ -z "${QIYU_IN_SESSION:-}" ]; then
  exec env QIYU_IN_SESSION=1 dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
