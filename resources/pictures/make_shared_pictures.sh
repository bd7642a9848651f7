#!/usr/bin/env bash
# Draws the pictures shared by the page screens and the lists (the app's mark, the web page
# toolbar, the copy button, the failed page, the picture placeholders) with ImageMagick. Run from
# this folder after changing a picture; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
bold=$(fc-list : file | grep -m1 'NotoSansCJK-Bold' | cut -d: -f1)
ink='#646464'

# The app's mark, as shared pages and the share sheet show it.
convert -size 114x114 xc:none -fill '#b8322a' -draw 'roundrectangle 0,0 113.5,113.5 22,22' \
  -fill white -font "$font" -pointsize 42 -gravity center -annotate +0+0 '栖屿' 114-114.png

# The web page toolbar: back, on, share, reload, close.
toolbar() { # name draw...
  convert -size 25x25 xc:none -fill none -stroke "$ink" -strokewidth 2.2 "${@:2}" "$1.png"
}
toolbar webview_0 -draw 'stroke-linejoin round polyline 17,4 7.5,13 17,22'
toolbar webview_1 -draw 'stroke-linejoin round polyline 8,4 17.5,13 8,22'
toolbar webview_2 -strokewidth 1.8 -draw 'stroke-linejoin round polyline 9,10.5 5.5,10.5 5.5,23 19.5,23 19.5,10.5 16,10.5' \
  -draw 'line 12.5,3.5 12.5,16' -draw 'stroke-linejoin round polyline 8.5,7.5 12.5,3.5 16.5,7.5'
toolbar webview_3 -strokewidth 2 -draw 'path "M 20.3,9.5 A 8.5,8.5 0 1 1 13,4.7"' \
  -stroke none -fill "$ink" -draw 'polygon 12,1.2 17.2,4.7 12,8.2'
toolbar webview_4 -draw 'line 6,6 19,19' -draw 'line 19,6 6,19'

# The copy button of the share sheet.
convert -size 57x57 xc:none -fill '#f2f2f2' -stroke '#d8d8d8' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 56.5,56.5 12,12' \
  -fill '#f2f2f2' -stroke '#8c8c8c' -strokewidth 2.5 -draw 'roundrectangle 14,12 34,36 3,3' \
  -fill white -stroke "#6e6e6e" -draw 'roundrectangle 22,20 42,45 3,3' copy.png

# A page that could not show, and its button.
convert -size 250x200 xc:none -fill '#f3e6e6' -draw 'circle 125,100 125,30' \
  -fill none -stroke '#cf9b9b' -strokewidth 5 -draw 'line 101,76 149,124' -draw 'line 149,76 101,124' \
  blankpage_image_loadFail.png
convert -size 160x60 xc:none -fill white -stroke '#d9d9d9' -strokewidth 1 -draw 'roundrectangle 20.5,12.5 141.5,49.5 4,4' \
  -stroke none -fill '#333333' -font "$font" -pointsize 13 -gravity center -annotate +0+0 '重新加载' blankpage_button_reload.png

# Picture placeholders: a picture's outline on grey, in a banner's size and in a row's.
placeholder() { # name width height icon-left icon-top scale
  local n=$1 w=$2 h=$3 x=$4 y=$5 s=$6
  convert -size ${w}x${h} xc:'#eeeeee' -fill '#d2d2d2' \
    -draw "translate $x,$y scale $s,$s polygon 0,26 12,10 20,18 26,13 35,26" \
    -draw "translate $x,$y scale $s,$s circle 27,6 27,3" "$n.png"
}
placeholder bigplaceholder 300 120 120 37 1.8
placeholder liebiaoplaceholder 90 66 30 21 1

# The hair line under the menu's rows.
convert -size 2x1 xc:'#e3e3e3' bor_a1.png
