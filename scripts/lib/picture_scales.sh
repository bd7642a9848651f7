# Sourced by the picture scripts: each runs once per density the app ships (1, 2 and 3 pixels a
# point), drawing in points. `convert` and `cp` below stand for ImageMagick's and the shell's: at
# density S the canvas, the drawn shapes (their strokes with them), the text's size and its
# offsets are S times as large, and NAME.png is written as NAME@Sx.png.
if [ -z "${S:-}" ]; then
  for density in 1 2 3; do S=$density bash "$0" "$@"; done
  exit 0
fi

scaled_name() { # file
  if [ "$S" = 1 ]; then echo "$1"; else echo "${1%.png}@${S}x.png"; fi
}

convert() {
  local args=() a n=$#
  local i=0
  while [ $# -gt 0 ]; do
    a=$1; shift; i=$((i + 1))
    case $a in
      -size)
        local w=${1%x*} h=${1#*x}
        args+=(-size "$((w * S))x$((h * S))"); shift; i=$((i + 1)) ;;
      -draw)
        args+=(-draw "scale $S,$S $1"); shift; i=$((i + 1)) ;;
      -pointsize)
        args+=(-pointsize "$(awk -v p="$1" -v s="$S" 'BEGIN { print p * s }')"); shift; i=$((i + 1)) ;;
      -annotate)
        args+=(-annotate "$(echo "$1" | awk -v s="$S" '{
          n = match($0, /[+-][0-9.]+[+-][0-9.]+$/); head = substr($0, 1, n - 1); tail = substr($0, n)
          m = match(substr(tail, 2), /[+-]/); x = substr(tail, 1, m); y = substr(tail, m + 1)
          printf "%s%+g%+g", head, x * s, y * s }')"); shift; i=$((i + 1)) ;;
      *.png)
        if [ "$i" -eq "$n" ]; then args+=("$(scaled_name "$a")"); else args+=("$a"); fi ;;
      *) args+=("$a") ;;
    esac
  done
  command convert "${args[@]}"
}

cp() { command cp "$(scaled_name "$1")" "$(scaled_name "$2")"; }
