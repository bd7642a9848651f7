#!/usr/bin/env bash
# Installs what the build, the tests and the demo need from Debian's packages. Idempotent: when
# everything is present it does nothing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache mold pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools
  # The window's composition is set through Qt's own record of it (WindowComposition).
  qt6-base-private-dev
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  qt6-webchannel-dev qt6-multimedia-dev qt6-positioning-dev libqt6opengl6-dev libgl-dev
  # Videos are demuxed and decoded by the video process with FFmpeg's libraries; the app plays
  # their sound on the desktop's sound server with its own client library (libpulse: PulseAudio,
  # and PipeWire's pulse server). The camera goes through Qt's FFmpeg media back end (the app
  # chooses it at start), which libqt6multimedia6 holds.
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libpulse-dev
  libqt6multimedia6
  # The video process seals itself with a seccomp filter (libseccomp) before it reads a byte.
  libseccomp-dev
  # A sound server with a null device (and tunnels with a set latency, standing in for a
  # headset) lets a test hear a video's sound: PulseAudio, and PipeWire with its pulse server and
  # the session manager that links a stream to its device.
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
  # The video benchmark draws its clips with ffmpeg and compares the player with FFmpeg's own
  # (ffplay), both in this package; the heavy videos' benchmark watches the X display with libxcb.
  ffmpeg libxcb1-dev
  qt6-qpa-plugins qt6-declarative-dev libxml2-dev
  libcurl4-openssl-dev libsqlite3-dev libsqlitecpp-dev libplist-dev libcpp-httplib-dev libicu-dev libssl-dev
  libgumbo-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-noto-cjk imagemagick
  # The screen reader's view of the app (scripts/screen-reader-tree.sh): the desktop's
  # accessibility bus, a session bus to hold it, and the library Orca reads it with.
  at-spi2-core dbus-daemon dbus-bin python3-pyatspi
  # Orca itself, the judge of what a blind reader hears (scripts/orca-check.sh): its speech goes to
  # a server of the test's own that says nothing, so no speech synthesiser is needed.
  orca
  # A real notification service for the desktop-notification test (run under Xvfb on its own bus).
  dunst
  # The Debian package (scripts/package-check.sh): CPack's dependency lookup (dpkg-shlibdeps), the
  # package's, desktop entry's and AppStream metadata's checkers, and the keys it presses in the
  # installed app. The icon's drawing (resources/desktop/make_icons.sh) reads the font's outlines.
  dpkg-dev lintian desktop-file-utils appstream xdotool python3-fonttools librsvg2-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
