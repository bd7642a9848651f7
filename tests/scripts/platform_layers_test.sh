#!/usr/bin/env bash
# The check of the platform folders' includes (cmake/CheckPlatformLayers.cmake, in the folders'
# real order, cmake/PlatformLayers.cmake) run on a tree of its own with one planted file: an
# include from a folder not below the file's own fails, named by file, line and both folders; one
# from below passes. The player's wire is a folder of its own: the video process may take it but
# not the rest of the player. A directive may be spaced after its '#' or continued over lines.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake=${CMAKE_COMMAND:-cmake}
check=${PLATFORM_LAYERS_CHECK:-$root/cmake/CheckPlatformLayers.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# file (under src/platform) | includes from | how the directive is written | refused
cases=(
  "desktop/Planted.cpp        widgets      plain      no"
  "controllers/Planted.h      desktop      plain      no"
  "pageengine/Planted.cpp     widgets      plain      no"
  "player/Planted.cpp         player/wire  plain      no"
  "video/Planted.cpp          player/wire  plain      no"
  "video/main/Planted.cpp     watch        plain      no"
  "widgets/Planted.cpp        widgets      continued  no"
  "widgets/Planted.cpp        desktop      plain      yes"
  "widgets/Planted.cpp        desktop      spaced     yes"
  "widgets/Planted.cpp        desktop      continued  yes"
  "desktop/Planted.h          controllers  plain      yes"
  "pageengine/Planted.cpp     player       plain      yes"
  "player/Planted.cpp         controllers  plain      yes"
  "core/Planted.cpp           watch        plain      yes"
  "video/Planted.cpp          player       plain      yes"
  "video/main/Planted.cpp     widgets      continued  yes"
  "player/wire/Planted.h      player       plain      yes"
  "player/wire/Planted.h      core         spaced     yes"
)
n=0
for row in "${cases[@]}"; do
  read -r file from how refused <<<"$row"
  n=$((n + 1))
  tree="$work/$n"
  mkdir -p "$tree/src/platform/$(dirname "$file")"
  case $file in
    player/wire/*) folder=player/wire ;;
    *) folder=${file%%/*} ;;
  esac
  case $how in
    plain) directive=("#include \"platform/$from/Above.h\"") ;;
    spaced) directive=("  #  include   \"platform/$from/Above.h\"") ;;
    continued) directive=("#include \\" "    \"platform/$from/Above.h\"") ;;
  esac
  # An include from the file's own folder, a macro continued over two lines and lines that a list
  # would split or group come first, so that the planted directive's first line is counted right:
  # it starts on line 7.
  printf '%s\n' "#include \"platform/$folder/Own.h\"" "" "#define TWO \\" "    2" "int a[2]; // [ ; ]" "" \
    "${directive[@]}" "int d;" >"$tree/src/platform/$file"
  out=$("$cmake" -DSOURCE_DIR="$tree" -P "$check" 2>&1)
  status=$?
  if [ "$refused" = no ]; then
    [ $status -eq 0 ] || fail "$file including from $from ($how) was refused: $out"
    continue
  fi
  [ $status -ne 0 ] || fail "$file including from $from ($how) passed"
  grep -qF "src/platform/$file:7: includes from platform/$from, which is not below platform/$folder" <<<"$out" \
    || fail "$file including from $from ($how): not named by file, line and folders: $out"
done
# The real tree passes.
out=$("$cmake" -DSOURCE_DIR="$root" -P "$check" 2>&1) || fail "the checkout itself: $out"
[ $failures -eq 0 ] && echo "all ${#cases[@]} cases passed"
exit $((failures > 0))
