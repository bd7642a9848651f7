#!/usr/bin/env bash
# Draws the account screens' pictures with ImageMagick. Run from this folder after changing a
# picture; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib/picture_scales.sh"
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
red='#e70012'
grey='#9a9a9a'

# Overlay marks: a white cross and a white tick on transparent ground.
convert -size 37x37 xc:none -stroke white -strokewidth 4 -draw 'line 8,8 29,29' -draw 'line 29,8 8,29' cuowu.png
convert -size 37x37 xc:none -stroke white -strokewidth 4 -fill none -draw 'polyline 6,19 15,28 31,9' zhengque.png



# Avatars: the signed-out figure and the placeholder while a picture loads.
avatar() { # name background figure
  convert -size 100x100 xc:"$2" -fill "$3" -stroke none -draw 'circle 50,38 50,20' \
    -draw 'ellipse 50,92 32,28 180,360' "$1.png"
}
avatar user_a1 '#dcdcdc' '#ffffff'
avatar defaulticon '#eeeeee' '#c8c8c8'

camera() { # name size
  local s=$1 n=$2
  convert -size ${s}x${s} xc:none -fill "$red" -stroke none -draw "circle $((s/2)),$((s/2)) $((s/2)),1" \
    -fill white -draw "roundrectangle $((s/5)),$((s*3/10)) $((s*4/5)),$((s*3/4)) 2,2" \
    -fill "$red" -draw "circle $((s/2)),$((s/2+2)) $((s/2)),$((s/2+6))" "$n.png"
}
camera 30 camera
camera 26 modifyCamera

convert -size 22x22 xc:none -stroke '#333333' -strokewidth 2 -fill none \
  -draw 'roundrectangle 4,10 18,20 2,2' -draw 'arc 6,2 16,16 180,360' modifyPassword.png

# Row icons of the personal centre.
convert -size 24x24 xc:none -fill "$red" -stroke none \
  -draw 'polygon 12,2 15,9 22,9 16.5,13.5 18.5,21 12,16.5 5.5,21 7.5,13.5 2,9 9,9' icon_a24.png
convert -size 24x24 xc:none -stroke "$red" -strokewidth 2 -fill none -draw 'circle 12,12 12,2' \
  -stroke none -fill "$red" -draw 'rectangle 11,10 13,18' -draw 'circle 12,6.5 12,5' icon_a29.png
convert -size 24x24 xc:none -stroke "$red" -strokewidth 2 -fill none -draw 'arc 3,3 21,21 30,330' \
  -fill "$red" -stroke none -draw 'polygon 17,2 22,8 15,9' update.png

# Share targets of the recommend screen, 50 x 50, one colour each.
share() { # name colour letter
  convert -size 50x50 xc:none -fill "$2" -stroke none -draw 'roundrectangle 0,0 49,49 10,10' \
    -fill white -font "$font" -pointsize 20 -gravity center -annotate +0+0 "$3" "$1.png"
}
share sinawbicon '#e6162d' 微
share weichaticon '#09bb07' 聊
share timelineicon '#3cb034' 圈
share qqicon '#12b7f5' Q
share qqzoneicon '#f7b32d' 空
share msg '#5ac85a' 信


# Download code: a fixed pattern of squares standing for the download page's code.
convert -size 200x200 xc:white -fill black -stroke none \
  -draw 'rectangle 10,10 60,60' -fill white -draw 'rectangle 18,18 52,52' -fill black -draw 'rectangle 26,26 44,44' \
  -draw 'rectangle 140,10 190,60' -fill white -draw 'rectangle 148,18 182,52' -fill black -draw 'rectangle 156,26 174,44' \
  -draw 'rectangle 10,140 60,190' -fill white -draw 'rectangle 18,148 52,182' -fill black -draw 'rectangle 26,156 44,174' \
  -draw 'rectangle 80,20 92,32' -draw 'rectangle 100,40 112,52' -draw 'rectangle 80,80 120,92' \
  -draw 'rectangle 140,90 152,130' -draw 'rectangle 70,120 100,132' -draw 'rectangle 120,150 180,162' \
  -draw 'rectangle 90,170 110,190' -draw 'rectangle 160,175 190,190' -draw 'rectangle 20,80 50,92' \
  erweima.png
