#!/usr/bin/env bash
# Draws the marks of a news row (its view count's eye, a photo set's picture) with ImageMagick,
# at 1, 2 and 3 pixels a point. Run from this folder after changing one; the results are committed.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/picture_scales.sh"

# The eye before a row's view count: an almond outline round a pupil, 12 x 8 points.
convert -size 12x8 xc:none -stroke '#9a9a9a' -strokewidth 1.2 -fill none \
  -draw 'path "M 0.8,4 Q 6,-1.6 11.2,4 Q 6,9.6 0.8,4 Z"' \
  -stroke none -fill '#9a9a9a' -draw 'circle 6,4 6,2.2' liulan.png

# A photo set's mark: a framed picture of two hills under a light sky, 13 x 11 points.
convert -size 13x11 xc:none -fill '#8c8c8c' -draw 'roundrectangle 0,0 12.6,10.6 1.5,1.5' \
  -fill '#c9c9c9' -draw 'rectangle 1.5,1.5 11.1,9.1' \
  -fill '#ffffff' -draw 'polygon 1.5,9.1 4.5,5.5 6.5,7.5 8.5,4.5 11.1,9.1' tuji.png
