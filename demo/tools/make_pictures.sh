#!/bin/sh
# Draws the stand-in server's small pictures with ImageMagick: the left menu's entry logos
# (content/advert/pictures/menu1-5.png), the discover tab's service tiles
# (content/discover/pictures/icon1-6.png), and the live rooms' paper logos and readers' avatars
# (content/live/pictures). Drawn at three times the size they are shown at, as 8-bit RGBA. Run again after
# changing a drawing; the pictures are kept in the repository, so nothing else needs ImageMagick.
set -eu
cd "$(dirname "$0")/../content"
CONVERT=${CONVERT:-/usr/bin/convert}
CJK_BOLD=${CJK_BOLD:-Noto-Sans-CJK-SC-Bold}

# A menu logo: a coloured glyph on a transparent 75 × 75 canvas.
menu() { # file colour draw-commands
    "$CONVERT" -size 75x75 xc:none -fill "$2" -stroke none -draw "$3" -strip "PNG32:advert/pictures/$1"
}
menu menu1.png '#e70012' "polygon 37,8 68,36 60,36 60,66 45,66 45,48 30,48 30,66 15,66 15,36 7,36"
menu menu2.png '#f39800' "polygon 37,6 46,28 70,29 51,44 58,68 37,54 16,68 23,44 4,29 28,28"
menu menu3.png '#1e88e5' "path 'M 37,8 C 22,8 17,22 17,34 L 17,50 L 10,58 L 64,58 L 57,50 L 57,34 C 57,22 52,8 37,8 Z' circle 37,63 37,69 circle 37,8 37,12"
menu menu4.png '#2e9d4f' "rectangle 8,24 34,68 rectangle 38,8 67,68 fill white rectangle 14,32 20,38 rectangle 24,32 30,38 rectangle 14,46 20,52 rectangle 24,46 30,52 rectangle 44,16 50,22 rectangle 55,16 61,22 rectangle 44,30 50,36 rectangle 55,30 61,36 rectangle 44,44 50,50 rectangle 55,44 61,50 rectangle 48,58 57,68"
menu menu5.png '#8e44ad' "roundrectangle 6,10 69,54 12,12 polygon 18,50 34,50 16,68 fill white circle 22,32 22,37 circle 37,32 37,37 circle 52,32 52,37"

# A service tile: a white glyph on a rounded square of the service's colour, 120 × 120.
tile() { # file colour draw-commands
    "$CONVERT" -size 120x120 xc:none -fill "$2" -draw "roundrectangle 0,0 119,119 26,26" \
        -fill white -stroke none -draw "$3" -strip "PNG32:discover/pictures/$1"
}
tile icon1.png '#3a9ad9' "fill '#ffd54f' circle 46,46 46,70 stroke '#ffd54f' stroke-width 5 line 46,8 46,16 line 8,46 16,46 line 19,19 25,25 line 73,19 67,25 line 19,73 25,67 stroke none fill white circle 58,78 58,96 circle 80,70 80,94 circle 96,82 96,98 roundrectangle 40,78 108,100 11,11"
tile icon2.png '#27ae60' "roundrectangle 24,20 96,92 12,12 fill '#27ae60' roundrectangle 32,30 88,56 5,5 rectangle 30,66 46,74 rectangle 74,66 90,74 fill white roundrectangle 30,92 44,102 3,3 roundrectangle 76,92 90,102 3,3 rectangle 54,12 66,20"
tile icon3.png '#f08a24' "polygon 18,70 30,48 44,38 78,38 94,52 104,58 104,80 18,80 fill '#f08a24' polygon 48,45 74,45 84,55 40,55 fill white circle 38,82 38,96 circle 84,82 84,96 fill '#f08a24' circle 38,82 38,88 circle 84,82 84,88"
tile icon4.png '#e9546b' "circle 60,60 60,102 fill '#e9546b' rectangle 51,34 69,86 rectangle 34,51 86,69"
tile icon5.png '#16a2b8' "path 'M 44,16 C 44,16 18,50 18,66 C 18,81 30,92 44,92 C 58,92 70,81 70,66 C 70,50 44,16 44,16 Z' fill '#ffd54f' polygon 86,22 66,64 80,64 72,102 100,52 86,52 96,22"
tile icon6.png '#7e57c2' "path 'M 60,104 C 60,104 28,66 28,46 C 28,28 42,16 60,16 C 78,16 92,28 92,46 C 92,66 60,104 60,104 Z' fill '#7e57c2' circle 60,46 60,58"

# A paper's logo: its first character, white on red, 120 × 120.
mkdir -p live/pictures
paper() { # file character
    "$CONVERT" -size 120x120 xc:'#c8161d' -fill '#f5d28a' -draw "rectangle 8,8 111,111" -fill '#c8161d' \
        -draw "rectangle 13,13 106,106" -font "$CJK_BOLD" -pointsize 72 -fill white -gravity center \
        -annotate +0-4 "$2" -strip "PNG32:live/pictures/$1"
}
paper paper-xicheng.png 汐
paper paper-luzhou.png 鹭

# A reader's avatar, 105 × 105: head and shoulders on a coloured ground; hair styles differ.
avatar() { # file ground shirt skin hair style
    back="point 0,0"
    top="point 0,0"
    case "$6" in
        short) top="ellipse 52,40 22,15 180,360" ;;
        long) back="roundrectangle 28,30 76,78 14,14" top="ellipse 52,40 22,15 180,360" ;;
        bun) top="ellipse 52,40 22,15 180,360 circle 52,20 52,28" ;;
        cap) top="ellipse 52,40 23,15 180,360 roundrectangle 30,37 84,43 3,3" ;;
        grey) top="ellipse 52,40 22,13 180,360" ;;
    esac
    "$CONVERT" -size 105x105 xc:"$2" -fill "$3" -draw "ellipse 52,110 40,36 0,360" -fill "$5" -draw "$back" \
        -fill "$4" -draw "circle 52,50 52,71" -fill "$5" -draw "$top" -strip "PNG32:live/pictures/$1"
}
avatar avatar01.png '#f6c9d0' '#e25b7a' '#f3d2b3' '#3b2a24' long
avatar avatar02.png '#c9e4f6' '#2f80c0' '#e8bf98' '#222222' cap
avatar avatar03.png '#e6e0c8' '#6b7b3a' '#e5b98f' '#9a9a9a' grey
avatar avatar04.png '#d5f0d8' '#3f9e5a' '#f0cfae' '#4a3020' bun
avatar avatar05.png '#fde3c4' '#f08a24' '#f2d0b0' '#2b1d16' short
avatar avatar06.png '#dcd6f7' '#5b4bb7' '#d9a982' '#1d1d1d' short
avatar avatar07.png '#cfe3ea' '#1f4e79' '#cf9f78' '#5a5a5a' cap
avatar avatar08.png '#f7d6c9' '#c0392b' '#f1cfb0' '#6b3e26' long
avatar avatar09.png '#efe6f4' '#8e6aa8' '#efcdb4' '#d8d8d8' bun
avatar avatar10.png '#fff1b8' '#2d3e50' '#e2b48c' '#111111' bald
avatar anonymous.png '#e3e6ea' '#b8bfc7' '#c9ced4' '#c9ced4' bald
