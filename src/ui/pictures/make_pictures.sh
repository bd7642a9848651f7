#!/usr/bin/env bash
# Draws the shared views' pictures (the loading wheels, the blank pages' faces, the comment box and
# its buttons, the pickers' marks) with ImageMagick. Run from this folder after changing a picture;
# the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
red='#e60012'
grey='#999999'
face='#e9edf2'
feature='#b7c2cf'

# The loading wheel's twelve frames: a light ring whose dot goes a twelfth further round each time.
for i in $(seq 1 12); do
  read -r x y top < <(awk -v i="$i" 'BEGIN { a = (-90 + 30 * (i - 1)) * atan2(0, -1) / 180;
    x = 20 + 12 * cos(a); y = 20 + 12 * sin(a); printf "%.2f %.2f %.2f\n", x, y, y - 3 }')
  convert -size 40x40 xc:none -fill none -stroke '#dddddd' -strokewidth 3 -draw 'circle 20,20 20,8' \
    -stroke none -fill "$grey" -draw "circle $x,$y $x,$top" "$(printf '%03d' "$i").png"
done
# The big loading loop and the small loading mark.
convert -size 60x60 xc:none -fill none -stroke "$red" -strokewidth 3.5 \
  -draw 'path "M 35,6 L 56,36 A 25,25 0 1 1 35,6 Z"' loading_loop.png
convert -size 32x32 xc:none -fill "$red" -draw 'circle 16,16 16,3.5' \
  -fill white -draw 'circle 12,15 12,12' -draw 'circle 20,15 20,12' loading_monkey.png

# The blank pages' faces: a greeting, and one asleep.
blankface() { # name mouth-draw
  convert -size 250x200 xc:none -fill "$face" -draw 'circle 125,100 125,30' \
    -fill "$feature" -draw 'circle 105,90 105,84' -draw 'circle 150,90 150,84' "${@:2}" "$1.png"
}
blankface blankpage_image_Hi -fill none -stroke "$feature" -strokewidth 3 \
  -draw 'path "M 103,123 L 151,123 Q 149,137 127,137 Q 105,137 103,123 Z"'
blankface blankpage_image_Sleep -draw 'rectangle 110,118.5 148,121.5'

# The comment box: its ground, and its send and cancel buttons.
convert -size 320x148 xc:none -fill '#f4f4f4' -stroke '#c8c7cc' -strokewidth 1 \
  -draw 'roundrectangle 0.5,0.5 319.5,147.5 4,4' boxbg_comment.png
convert -size 60x44 xc:none -fill '#e70012' -draw 'roundrectangle 8,10 51.5,33.5 4,4' \
  -fill none -stroke white -strokewidth 2.2 \
  -draw 'stroke-linejoin round stroke-linecap round polyline 23,21.5 28,26.5 37,17.5' commentqueren.png
convert -size 60x44 xc:none -fill '#9a9a9a' -draw 'roundrectangle 8,10 51.5,33.5 4,4' \
  -fill none -stroke white -strokewidth 2 -draw 'line 25,16 35,27.5' -draw 'line 35,16 25,27.5' commentquxiao.png

# A list with nothing in it, and the subscription notice.
convert -size 80x80 xc:'#eeeeee' -fill none -stroke '#bbbbbb' -strokewidth 1.5 \
  -draw 'roundrectangle 17.5,21.5 63.5,59.5 3,3' -draw 'polyline 22,55 34,40 44,50 50,45 59,55' \
  -stroke none -fill '#d1d1d1' -draw 'circle 52,31 52,27' nonedata.png
convert -size 300x150 xc:none -fill white -draw 'rectangle 40,20 260,130' \
  -fill "$red" -draw 'circle 150,56 150,31' \
  -fill none -stroke white -strokewidth 5 \
  -draw 'stroke-linejoin round stroke-linecap round polyline 138,57 147,66 163,46' \
  -stroke none -fill '#333333' -font "$font" -pointsize 18 -gravity north -annotate +0+92 '订阅成功' dySuccess.png

# The pickers' marks: adding a picture, taking one out, a place, a drop-down's arrows.
convert -size 78x78 xc:'#f4f4f4' -fill none -stroke '#dbdbdb' -strokewidth 1.5 -draw 'rectangle 0.75,0.75 77.25,77.25' \
  -stroke '#b0b0b0' -strokewidth 2 -draw 'line 39,22 39,56' -draw 'line 22,39 56,39' addPictureBgImage.png
convert -size 20x20 xc:none -fill none -stroke white -strokewidth 1.8 -draw 'line 6,6 14.5,14.5' \
  -draw 'line 14.5,6 6,14.5' btn_delete_pickerimage.png
convert -size 12x14 xc:none -fill "$grey" -draw 'circle 6.5,5.5 6.5,1' -draw 'polygon 2.6,8 10.4,8 6.5,13.8' \
  -fill white -draw 'circle 6.5,5.5 6.5,3.3' areaLoc.png
convert -size 12x12 xc:none -fill "$grey" -draw 'polygon 1,3.2 12,3.2 6.5,9.8' shangla.png
convert -size 12x12 xc:none -fill none -stroke '#333333' -strokewidth 1.4 -draw 'polyline 1.5,4 6.5,9 11.5,4' down_dark.png
