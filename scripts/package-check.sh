#!/usr/bin/env bash
# Makes the Debian package from a build (build/, or $QIYU_BUILD_DIR) and checks it as a desktop
# would meet it: lintian finds no error; every package it depends on exists here; it installs with
# dpkg into a root of its own (nothing of this machine's /usr changes); the layout holds the app,
# its video program, the desktop entry, the icon at every usual size and as SVG, and the AppStream
# metadata, the last two passing their validators; the app starts from the desktop entry's Exec
# line under Xvfb against the stand-in server, a picture of its news home is saved
# (build/package-check/news-home.png, or in $QIYU_PACKAGE_CHECK_DIR), and a video plays in the
# installed video program; the package then removes and leaves nothing behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
out=${QIYU_PACKAGE_CHECK_DIR:-$build/package-check}
patience=${QIYU_PACKAGE_CHECK_PATIENCE:-90}
. "$root/scripts/page-engine-sandbox.sh"

. "$root/scripts/lib/own-session.sh"
. "$root/scripts/lib/accessibility-bus.sh"

# The driver's imports leave no compiled copies in the checkout.
export PYTHONDONTWRITEBYTECODE=1
fail() { echo "FAULT: $*" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

# The package, from what the build made: nothing is built here (other tests may be running the
# same programs), and installing builds nothing of its own.
for f in src/qiyu src/qiyu-video demo/qiyu-demo-server; do
  [ -x "$build/$f" ] || fail "the build has no $f: build it first"
done
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack could not make the package"; }
debs=("$work"/package/qiyu_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single qiyu_*.deb: ${debs[*]}"
deb=${debs[0]}
cp "$deb" "$out/"
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Section

# lintian: no error; its warnings are shown.
lintian --fail-on error --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"; fail "lintian reports an error"; }
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings"
sed -n 's/^W: /  warning: /p' "$work/lintian.log"

# Dependencies: found from the libraries the programs link, and each one a package installed here
# at a version that satisfies it (so that apt could install the package on this system).
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "the dependencies miss what the app links: $depends"
grep -q 'libavcodec' <<<"$depends" || fail "the dependencies miss what the video program links: $depends"
# What installed packages provide ("name" or "name (= version)"), for virtual packages.
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' | sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/^ *//')
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  met=""
  IFS='|' read -ra alternatives <<<"$group"
  for alternative in "${alternatives[@]}"; do
    read -r name relation version <<<"$(sed -E 's/^ *([^ (]+) *(\(([<>=]+) *([^)]*)\))? *$/\1 \3 \4/' <<<"$alternative")"
    installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null | sed -n 's/^install ok installed //p')
    if [ -z "$installed" ]; then
      # A virtual package: a provided version counts; one provided without a version meets only
      # a dependency that asks none.
      line=$(grep -m1 -E "^${name//./\\.}( |$)" <<<"$provided" || true)
      [ -n "$line" ] || continue
      installed=$(sed -nE 's/.*\(= *([^)]*)\).*/\1/p' <<<"$line")
      [ -n "$installed" ] || { [ -z "${relation:-}" ] && { met=1; break; }; continue; }
    fi
    if [ -z "${relation:-}" ]; then met=1; break; fi
    case "$relation" in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; *) op="" ;; esac
    [ -n "$op" ] && dpkg --compare-versions "$installed" "$op" "$version" && { met=1; break; }
  done
  [ -n "$met" ] || fail "no installed package meets the dependency '$group'"
done

# Installed with dpkg into a root of its own.
inst="$work/root"
mkdir -p "$inst/var/lib/dpkg/info" "$inst/var/lib/dpkg/updates"
touch "$inst/var/lib/dpkg/status" "$inst/var/lib/dpkg/available"
dpkg --root="$inst" --log=/dev/null --force-depends --no-triggers -i "$deb" >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
for f in usr/bin/qiyu usr/libexec/qiyu/qiyu-video; do
  [ -x "$inst/$f" ] || fail "the package installs no runnable /$f"
  ! readelf -d "$inst/$f" | grep -qE 'RPATH|RUNPATH' || fail "/$f keeps the build's library path"
done
desktop="$inst/usr/share/applications/com.luzhouchenkan.qiyu.desktop"
metainfo="$inst/usr/share/metainfo/com.luzhouchenkan.qiyu.metainfo.xml"
for size in 16 22 24 32 48 64 96 128 256 512; do
  [ -f "$inst/usr/share/icons/hicolor/${size}x${size}/apps/qiyu.png" ] || fail "no ${size}x${size} icon"
done
# Every bitmap icon the package installs, whatever its size, is as big as its folder says.
for icon in "$inst"/usr/share/icons/hicolor/*x*/apps/qiyu.png; do
  size="$(basename "$(dirname "$(dirname "$icon")")")"
  [ "$(identify -format '%wx%h' "$icon")" = "$size" ] || fail "the $size icon is $(identify -format '%wx%h' "$icon")"
done
[ -f "$inst/usr/share/icons/hicolor/scalable/apps/qiyu.svg" ] || fail "no SVG icon"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata does not validate"
[ "$(sed -n 's/^Name=//p' "$desktop")" = "栖屿" ] || fail "the desktop entry's name is not 栖屿"
grep -qE '^Categories=(.*;)?News;' "$desktop" || fail "the desktop entry is not in the News category"

# The stand-in server, a display and the accessibility bus the driver reads the app through.
"$build/demo/qiyu-demo-server" --port 0 >"$work/server.log" 2>&1 &
pids+=($!)
start_accessibility_bus || fail "no accessibility bus"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do
  grep -q listening "$work/server.log" && [ -s "$work/display" ] \
    && break
  sleep 0.1
done
base=$(sed -n 's/^listening on //p' "$work/server.log")
[ -n "$base" ] || { cat "$work/server.log"; fail "the stand-in server did not start"; }
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
display=:$(head -n 1 "$work/display")

# The desktop entry's Exec line, as a launcher runs it: its field codes dropped, its program found
# on the PATH, where the installed bin folder comes first.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
read -ra command <<<"$(sed -E 's/%[fFuUdDnNickvm]//g' <<<"$exec_line")"
program=$(PATH="$inst/usr/bin:$PATH" command -v "${command[0]}") || fail "the Exec line's ${command[0]} is not found"
[ "$program" = "$inst/usr/bin/qiyu" ] || fail "the Exec line runs $program, not the installed app"
# On X the desktop tells the app's windows by their class, which Qt names after the program.
[ "$(sed -n 's/^StartupWMClass=//p' "$desktop")" = "$(basename "$program")" ] \
  || fail "the desktop entry's StartupWMClass is not the program's name"
mkdir -p "$work/data"
cat >"$work/push.json" <<'JSON'
{"aps":{"alert":"视频：夜航船首航"},"type":0,"id":"2361004","classid":"2361"}
JSON
# Started as the launcher starts it: the news home. Started again on a push of the article with a
# video, whose picture plays it.
status=0
env PATH="$inst/usr/bin:$PATH" QIYU_SERVER_BASE="$base" QIYU_DATA_DIR="$work/data" \
  QIYU_STORE_LOOKUP_URL="$base/lookup" QIYU_PLACE="中国|岑州省|梧陂市|湖滨路|城南街道|18号|25.50|119.25" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QIYU_APP_LOG="$work/app.log" \
  /usr/bin/python3 "$root/scripts/lib/package_check.py" "$patience" "$out/news-home.png" "$out/video.png" \
  "$inst/usr/libexec/qiyu/qiyu-video" "$work/push.json" -- "$program" "${command[@]:1}" || status=$?
if [ "$status" -ne 0 ]; then
  # What the screen showed when it went wrong.
  import -display "$display" -window root "$out/failed.png" || true
  echo "-- the app's log:"
  tail -n 40 "$work/app.log"
  fail "the installed app did not show its news home and play a video"
fi
[ -s "$out/news-home.png" ] || fail "no picture of the news home"

# Removed, it leaves nothing but dpkg's own records.
dpkg --root="$inst" --log=/dev/null --no-triggers --purge qiyu >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"; fail "dpkg could not remove the package"; }
left=$(cd "$inst" && find . -mindepth 1 \( -path ./var -prune \) -o -print)
[ -z "$left" ] || fail "removing the package left: $left"
echo "package check passed: $(basename "$deb"); the news home: $out/news-home.png, the video: $out/video.png"
