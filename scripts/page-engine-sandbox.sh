# Sourced by the scripts that start the app or its tests. The page engine (Chromium) keeps its
# sandbox for every user but root, whom it cannot sandbox and will not start for unless told: only
# for root is it turned off, and the script says so.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; else unset QTWEBENGINE_DISABLE_SANDBOX; fi
if [ -n "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "running as root: the page engine's sandbox is off (Chromium cannot sandbox root); as any other user it stays on" >&2
fi
