# Sourced after own-session.sh by a script that reads the app over the desktop's accessibility bus
# (at-spi2-core): start_accessibility_bus starts this session's accessibility bus and its registry
# and sets $a11y_address.
#
# The bus launcher puts the bus's socket in its runtime folder, which is the home's cache folder
# when none is set: one path for every session of the user, where a second session's bus takes the
# first one's place and the app of one session joins the other's bus. Here the launcher gets a
# runtime folder of the session's own. The registry, which the bus starts when it is first asked
# for, is started before any app asks for it: an app that registers while the registry is still
# starting gives up after its call's time limit and is never listed.
start_accessibility_bus() {
  mkdir -p -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$work/bus.log" 2>&1 &
  local launcher=$!
  pids+=("$launcher")
  # Only asked once the launcher holds its name: asking earlier would have the session bus start
  # a launcher of its own.
  until dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; do
    kill -0 "$launcher" 2>/dev/null || { cat "$work/bus.log"; echo "FAULT: the accessibility bus launcher ended" >&2; return 1; }
    sleep 0.1
  done
  a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
  case "$a11y_address" in
    *"path=$work/runtime/"*) ;;
    *) echo "FAULT: the accessibility bus is not this session's own: '$a11y_address'" >&2; return 1 ;;
  esac
  # The bus answers once the registry holds its name, or when its own limit on a start has passed.
  dbus-send --bus="$a11y_address" --print-reply --reply-timeout=2147483647 --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.StartServiceByName string:org.a11y.atspi.Registry uint32:0 \
    >/dev/null || { cat "$work/bus.log"; echo "FAULT: the accessibility registry did not start" >&2; return 1; }
}
