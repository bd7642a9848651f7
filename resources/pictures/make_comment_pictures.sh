#!/usr/bin/env bash
# Draws the pictures of the comment list and of the comment overlays with ImageMagick. Run from
# this folder after changing one; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
convert -size 37x37 xc:none -stroke white -strokewidth 3 -fill none -draw 'circle 18,18 18,2' \
  -draw 'polyline 10,19 16,25 27,12' commentok.png
cp commentok.png zhengque.png
convert -size 37x37 xc:none -stroke white -strokewidth 3 -fill none -draw 'circle 18,18 18,2' \
  -draw 'line 12,12 24,24' -draw 'line 24,12 12,24' cuowu.png
convert -size 120x100 xc:none -stroke '#c8c8c8' -strokewidth 3 -fill '#f2f2f2' \
  -draw 'roundrectangle 20,10 100,60 10,10' -draw 'polygon 40,58 40,78 60,58' \
  -stroke none -fill '#a0a0a0' -font "$font" -pointsize 13 -gravity south -annotate +0+2 '暂无评论' nocomment.png
convert -size 315x30 xc:none -stroke '#d0d0d0' -strokewidth 1 -fill white -draw 'roundrectangle 0,0 314,29 6,6' \
  -stroke none -fill '#a8a8a8' -font "$font" -pointsize 13 -gravity west -annotate +12+0 '写评论...' commentlist_add.png
# Only its height counts: the "原文" button is sized by it.
convert -size 40x33 xc:none yuanwen.png
convert -size 34x34 xc:none -fill '#d9d9d9' -draw 'circle 17,17 17,0' -fill white -draw 'circle 17,13 17,7' \
  -draw 'ellipse 17,30 10,8 180,360' user_a1.png
convert -size 34x34 xc:'#e6e6e6' placeholder.png
