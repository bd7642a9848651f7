#!/usr/bin/env bash
# Configures and builds into build/ (or $QIYU_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QIYU_BUILD_DIR:-$root/build}
# Let ccache share results between checkouts in different folders, precompiled headers included:
# paths are hashed relative to the checkout, and the build folder (which only the debug line
# tables name) is left out of the key.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QIYU_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel "${QIYU_JOBS:-$(nproc)}" ${QIYU_BUILD_TARGET:+--target $QIYU_BUILD_TARGET}
