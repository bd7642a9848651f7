#!/usr/bin/env bash
# The check of the platform folders' includes (cmake/CheckPlatformLayers.cmake, in the folders'
# real order, cmake/PlatformLayers.cmake) run on a tree of its own with one planted file: an
# include from a folder not below the file's own fails, named by file, line and both folders; one
# from below passes. The player's wire is a folder of its own: the video process may take it but
# not the rest of the player. A directive may be spaced after its '#', continued over lines (also
# with blanks after the backslash) or written in brackets. A path the check could misread
# ("../desktop/x.h", "./x.h", "platform//desktop/x.h") is refused as spelled, named by file and
# line; "x.h" of the file's own folder passes. An include of a platform folder not in the order
# fails, and so does a file in none of its folders. An include in a block comment or under #if 0
# is judged as written, and odd text there does not upset the check. Each case is planted twice:
# in a file with a continued macro (read line by line) and in one without (the quick pass).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake=${CMAKE_COMMAND:-cmake}
check=${PLATFORM_LAYERS_CHECK:-$root/cmake/CheckPlatformLayers.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# file (under src/platform) | includes from (- for none) | how the directive is written | outcome:
# passes, below (refused: not below), spelled (refused: write it as platform/...), unlisted
# (refused: a folder not in the order), file (the file is refused: in no folder of the order)
cases=(
  "desktop/Planted.cpp        widgets      plain      passes"
  "controllers/Planted.h      desktop      plain      passes"
  "pageengine/Planted.cpp     widgets      plain      passes"
  "player/Planted.cpp         player/wire  plain      passes"
  "video/Planted.cpp          player/wire  plain      passes"
  "video/main/Planted.cpp     watch        plain      passes"
  "widgets/Planted.cpp        widgets      continued  passes"
  "desktop/Planted.cpp        widgets      angle      passes"
  "widgets/Planted.cpp        -            same       passes"
  "video/main/Planted.cpp     -            same       passes"
  "desktop/Planted.cpp        widgets      comment    passes"
  "widgets/Planted.cpp        desktop      plain      below"
  "widgets/Planted.cpp        desktop      spaced     below"
  "widgets/Planted.cpp        desktop      continued  below"
  "widgets/Planted.cpp        desktop      loose      below"
  "widgets/Planted.cpp        desktop      angle      below"
  "desktop/Planted.h          controllers  plain      below"
  "pageengine/Planted.cpp     player       plain      below"
  "player/Planted.cpp         controllers  plain      below"
  "core/Planted.cpp           watch        plain      below"
  "video/Planted.cpp          player       plain      below"
  "video/main/Planted.cpp     widgets      continued  below"
  "player/wire/Planted.h      player       plain      below"
  "player/wire/Planted.h      core         spaced     below"
  "widgets/Planted.cpp        desktop      comment    below"
  "widgets/Planted.cpp        desktop      ifzero     below"
  "widgets/Planted.cpp        desktop      parent     spelled"
  "desktop/Planted.cpp        widgets      parent     spelled"
  "widgets/Planted.cpp        -            dot        spelled"
  "widgets/Planted.cpp        desktop      doubled    spelled"
  "widgets/Planted.cpp        desktop      dotted     spelled"
  "widgets/Planted.cpp        desktop      back       spelled"
  "video/Planted.cpp          player       back       spelled"
  "desktop/Planted.cpp        newthing     plain      unlisted"
  "desktop/Planted.cpp        -            plain      unlisted"
  "newthing/Planted.cpp       core         plain      file"
  "Planted.h                  core         plain      file"
)
n=0
for row in "${cases[@]}"; do
  read -r file from how outcome <<<"$row"
  case $file in
    player/wire/*) folder=player/wire ;;
    */*) folder=${file%%/*} ;;
    *) folder= ;;
  esac
  [ "$from" = - ] && sub= || sub=$from/
  path=platform/$sub
  opener= closer=
  case $how in
    parent) path=../$sub ;;
    dot) path=./ ;;
    same) path= ;;
    doubled) path=platform//$sub ;;
    dotted) path=platform/./$sub ;;
    back) path=platform/$folder/../$sub ;;
    comment) opener='/* an old note: "an open quote, [ a bracket, ${x}, @x@, a ;' closer='*/' ;;
    ifzero) opener='#if 0' closer='#endif' ;;
  esac
  path=${path}Above.h
  case $how in
    spaced) directive=("  #  include   \"$path\"") ;;
    continued) directive=("#include \\" "    \"$path\"") ;;
    loose) directive=("#include \\  " "    \"$path\"") ;;
    angle) directive=("#include <$path>") ;;
    *) directive=("#include \"$path\"") ;;
  esac
  case $outcome in
    below) said="src/platform/$file:7: includes from platform/$from, which is not below platform/$folder" ;;
    spelled) said="src/platform/$file:7: includes \"$path\": write the include as platform/<folder>/<file>" ;;
    unlisted) said="src/platform/$file:7: includes $path, which is in no folder of cmake/PlatformLayers.cmake" ;;
    file) said="src/platform/$file: not in any folder of cmake/PlatformLayers.cmake" ;;
  esac
  for macro in continued flat; do
    n=$((n + 1))
    tree="$work/$n"
    mkdir -p "$tree/src/platform/$(dirname "$file")"
    if [ $macro = continued ]; then define=("#define TWO \\" "    2"); else define=("#define TWO 2" "// two"); fi
    # An include from the file's own folder, a macro on two lines and lines that a list would
    # split or group come first, so that the planted directive's first line is counted right: it
    # starts on line 7.
    printf '%s\n' "#include \"platform/${folder:+$folder/}Own.h\"" "" "${define[@]}" "int a[2]; // [ ; ]" \
      "$opener" "${directive[@]}" "$closer" "int d;" >"$tree/src/platform/$file"
    out=$("$cmake" -DSOURCE_DIR="$tree" -P "$check" 2>&1)
    status=$?
    what="$file including $path ($how, $macro macro)"
    if [ "$outcome" = passes ]; then
      [ $status -eq 0 ] || fail "$what was refused: $out"
      continue
    fi
    [ $status -ne 0 ] || { fail "$what passed"; continue; }
    grep -qF "$said" <<<"$out" || fail "$what: not named by file and line as \"$said\": $out"
  done
done
# The real tree passes.
out=$("$cmake" -DSOURCE_DIR="$root" -P "$check" 2>&1) || fail "the checkout itself: $out"
[ $failures -eq 0 ] && echo "all ${#cases[@]} cases passed, each planted twice"
exit $((failures > 0))
