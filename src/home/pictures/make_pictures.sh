#!/usr/bin/env bash
# Draws the pictures of the news home, its list pages and the city picker with ImageMagick. Run
# from this folder after changing a picture; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
bold=$(fc-list : file | grep -m1 'NotoSansCJK-Bold' | cut -d: -f1)
red='#e70012'
grey='#8c8c8c'
bar='#f8f8f8'

# Column bar: menu button, add button and the shades beside the strip.
convert -size 44x44 xc:"$bar" -stroke '#333333' -strokewidth 2 \
  -draw 'line 12,15 32,15' -draw 'line 12,22 32,22' -draw 'line 12,29 32,29' icon_a14.png
convert -size 44x44 xc:"$bar" -stroke "$red" -strokewidth 2 -draw 'line 22,13 22,31' -draw 'line 13,22 31,22' hx.png
convert -size 12x44 gradient:'#f8f8f800'-'#f8f8f8ff' -rotate -90 yinying.png
convert -size 12x44 gradient:'#f8f8f800'-'#f8f8f8ff' -rotate 90 leftyinying.png

# Search header of the list pages (as wide as the 320-point screen) and the hairline under the bar.
convert -size 320x38 xc:white -fill '#f0f0f0' -stroke '#dddddd' -draw 'roundrectangle 10,5 310,33 14,14' \
  -fill none -stroke "$grey" -strokewidth 1.5 -draw 'circle 27,19 27,13' -draw 'line 31,23 35,27' \
  -stroke none -fill "$grey" -font "$font" -pointsize 13 -annotate +44+24 '搜索新闻' topsearch.png
convert -size 375x1 xc:'#e0e0e0' topline.png

# Banner placeholder, location mark, first-run search hint and the complaint button.
convert -size 375x150 gradient:'#dfe7ee'-'#c7d3de' -fill '#ffffff' -font "$bold" -pointsize 28 \
  -gravity center -annotate +0+0 '栖屿' lunboplaceholder.png
convert -size 14x14 xc:none -fill white -draw 'circle 7,5 7,1' -draw 'polygon 3,6 11,6 7,13' \
  -fill '#00000066' -draw 'circle 7,5 7,3' location.png
# The hint lies at the top of the list pages, over their search header (whose field ends 39
# points down): its top stays clear, so the field shows through and the arrow's tip stands just
# under the field.
convert -size 200x130 xc:none -fill '#ffffffee' -draw 'roundrectangle 0,52 199,129 10,10' \
  -draw 'polygon 30,52 40,40 50,52' -fill '#333333' -font "$font" -pointsize 15 \
  -annotate +16+86 '点这里搜索新闻' -pointsize 12 -fill "$grey" -annotate +16+112 '轻触关闭提示' tishisousuo.png
convert -size 56x56 xc:none -fill "$red" -draw 'circle 28,28 28,2' -fill white -font "$bold" \
  -pointsize 16 -gravity center -annotate +0+0 '问政' but_a3.png

# The province map of the city picker (an invented coastline) and its first-visit guide.
convert -size 320x350 xc:'#eef4f8' -fill '#d7e6d0' -stroke '#9db59a' -strokewidth 2 \
  -draw 'polygon 20,20 120,4 220,10 300,40 296,140 312,220 280,300 210,340 120,330 50,296 10,220 4,120' \
  -stroke '#b9cfe0' -strokewidth 3 -fill none -draw 'bezier 60,60 120,150 160,200 200,330' \
  -fill '#9db59a' -stroke none -font "$font" -pointsize 12 -annotate +250+330 '鹭洲湾' czmap.png
convert -size 220x80 xc:none -fill '#000000b3' -draw 'roundrectangle 0,0 219,79 10,10' \
  -fill white -font "$font" -pointsize 15 -annotate +14+32 '点击地图上的城市' \
  -annotate +14+58 '查看当地新闻' cenzhoumap.png

# Single-column page: the cloud header, its back button and the subscribe button in both states.
convert -size 375x200 gradient:'#2f6396'-'#7fb2dc' -fill '#ffffff55' -stroke none \
  -draw 'ellipse 70,150 70,26 0,360' -draw 'ellipse 130,140 60,30 0,360' -draw 'ellipse 280,160 90,28 0,360' \
  -draw 'ellipse 330,120 45,20 0,360' Clouds.png
convert -size 30x30 xc:none -fill '#00000055' -draw 'circle 15,15 15,1' -stroke white -strokewidth 2.5 \
  -fill none -draw 'polyline 18,8 11,15 18,22' dingyueback.png
convert -size 64x26 xc:none -fill "$red" -draw 'roundrectangle 0,0 63,25 12,12' -fill white -font "$font" \
  -pointsize 13 -gravity center -annotate +0+0 '+ 订阅' dingyue.png
convert -size 64x26 xc:none -fill '#00000055' -stroke white -strokewidth 1 -draw 'roundrectangle 0,0 63,25 12,12' \
  -stroke none -fill white -font "$font" -pointsize 13 -gravity center -annotate +0+0 '已订阅' dingyue_over.png

# Subscription centre: the subscribe button of a row (add, subscribed, always subscribed).
convert -size 56x24 xc:none -stroke "$red" -strokewidth 1 -fill white -draw 'roundrectangle 0,0 55,23 11,11' \
  -stroke none -fill "$red" -font "$font" -pointsize 12 -gravity center -annotate +0+0 '+ 订阅' dingyueAdd.png
convert -size 56x24 xc:none -stroke "$grey" -strokewidth 1 -fill '#f4f4f4' -draw 'roundrectangle 0,0 55,23 11,11' \
  -stroke none -fill "$grey" -font "$font" -pointsize 12 -gravity center -annotate +0+0 '已订阅' dingyueseled.png
convert -size 56x24 xc:none -fill '#f4f4f4' -draw 'roundrectangle 0,0 55,23 11,11' \
  -fill '#bbbbbb' -font "$font" -pointsize 12 -gravity center -annotate +0+0 '默认' dingyueSelected.png

# Column editor: the delete badge of a column.
convert -size 10x10 xc:none -fill "$red" -draw 'circle 5,5 5,0' -stroke white -strokewidth 1.2 \
  -draw 'line 3,3 7,7' -draw 'line 7,3 3,7' delete.png
