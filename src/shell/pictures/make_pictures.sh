#!/usr/bin/env bash
# Draws the shell's pictures (tab bar, launch screen, menu button) with ImageMagick. Run from
# this folder after changing a picture; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
bold=$(fc-list : file | grep -m1 'NotoSansCJK-Bold' | cut -d: -f1)
grey='#8c8c8c'
red='#e70012'

# One tab picture: a 22-point icon over its label, on a transparent 80 x 49 button. The label
# takes the rows from 30 down; the icons end by row 26, so a clear band parts the two.
tab() { # name colour label icon-draw...
  local name=$1 colour=$2 label=$3
  shift 3
  convert -size 80x49 xc:none -stroke "$colour" -strokewidth 2 -fill none "$@" \
    -stroke none -fill "$colour" -font "$font" -pointsize 11 -gravity south -annotate +0+4 "$label" \
    "$name.png"
}
for state in highlight normal; do
  c=$grey
  [ $state = normal ] && c=$red
  tab tabbar$state-1 "$c" 新闻 -draw 'roundrectangle 30,4 50,25 2,2' -draw 'line 34,10 46,10' \
    -draw 'line 34,15 46,15' -draw 'line 34,20 42,20'
  tab tabbar$state-2 "$c" 数字报 -draw 'polyline 28,5 40,8 52,5 52,22 40,25 28,22 28,5' -draw 'line 40,8 40,25'
  tab tabbar$state-3 "$c" 服务 -draw 'rectangle 30,4 38,12' -draw 'rectangle 42,4 50,12' \
    -draw 'rectangle 30,16 38,24' -draw 'rectangle 42,16 50,24'
  tab tabbar$state-4 "$c" 发现 -draw 'circle 40,15 40,5' -draw 'polygon 44,10 42,17 36,20 38,13'
done

convert -size 320x1 xc:'#d2d2d2' bor_a1.png

convert -size 24x24 xc:none -stroke '#333333' -strokewidth 2 \
  -draw 'line 3,6 21,6' -draw 'line 3,12 21,12' -draw 'line 3,18 21,18' icon_a1.png

convert -size 375x547 gradient:'#0b4f7c'-'#5fb2d9' \
  -fill '#ffffff30' -stroke none -draw 'ellipse 300,90 90,90 0,360' \
  -fill '#ffffff' -font "$bold" -pointsize 64 -gravity center -annotate +0-40 '栖屿' \
  -font "$font" -pointsize 18 -annotate +0+30 '潮起鹭洲 · 新闻每一天' \
  -fill '#ffffff22' -draw 'polygon 0,547 0,470 90,440 190,480 290,430 375,460 375,547' \
  adimage.png

convert -size 375x120 xc:'#ffffff' -fill "$red" -font "$bold" -pointsize 30 -gravity center \
  -annotate +0-14 '鹭洲晨刊' -fill '#666666' -font "$font" -pointsize 14 -annotate +0+24 '读懂一座城' Slogan.png

# The advert's buttons and the full-picture slogan strip, laid over the advert picture.
convert -size 60x28 xc:none -fill '#00000080' -draw 'roundrectangle 0,0 59,27 14,14' \
  -fill '#ffffff' -font "$font" -pointsize 13 -gravity center -annotate +0+0 '跳过' jump.png
convert -size 68x28 xc:none -fill '#e70012cc' -draw 'roundrectangle 0,0 67,27 14,14' \
  -fill '#ffffff' -font "$font" -pointsize 13 -gravity center -annotate +0+0 '查看详情' chakan.png
convert -size 375x120 xc:'#ffffffb0' -fill "$red" -font "$bold" -pointsize 30 -gravity center \
  -annotate +0-14 '鹭洲晨刊' -fill '#444444' -font "$font" -pointsize 14 -annotate +0+24 '读懂一座城' Slogan02.png

# The left menu: avatars (signed in, signed out) and the entry icon.
convert -size 70x70 xc:'#dcdcdc' -fill '#ffffff' -stroke none -draw 'circle 35,27 35,15' \
  -draw 'ellipse 35,66 22,18 180,360' defaulticon.png
convert -size 70x70 xc:'#f0f0f0' -fill '#c8c8c8' -stroke none -draw 'circle 35,27 35,15' \
  -draw 'ellipse 35,66 22,18 180,360' user_a1.png
convert -size 25x25 xc:none -fill "$red" -draw 'roundrectangle 1,1 23,23 5,5' \
  -fill '#ffffff' -draw 'polygon 7,12 12,17 19,8 19,11 12,20 7,15' icon_a28.png
