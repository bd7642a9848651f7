#!/usr/bin/env bash
# Draws the app's icon for the desktop as the app's mark (pictures/114-114.png) is drawn: 栖屿 in
# white on the red rounded square. The SVG holds the characters' outlines, so that it looks the
# same without the font; the PNGs of the usual sizes are rendered from it. Needs python3-fonttools,
# librsvg2-bin and fonts-noto-cjk. Run from this folder after changing the mark; the results are
# committed.
set -euo pipefail
font=$(fc-list : file | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1)
/usr/bin/python3 - "$font" > qiyu.svg <<'PY'
import sys
from fontTools.ttLib import TTCollection
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen

collection = TTCollection(sys.argv[1])
face = next(f for f in collection.fonts if 'SC' in f['name'].getDebugName(4))
glyphs = face.getGlyphSet()
cmap = face.getBestCmap()
em = face['head'].unitsPerEm
size = 114.0
scale = 42.0 / em  # the mark's 42-point characters on its 114-pixel square

# The characters' outlines, set side by side in font units, y up.
names = [cmap[ord(ch)] for ch in '栖屿']
bounds = BoundsPen(glyphs)
x = 0
for name in names:
    glyphs[name].draw(TransformPen(bounds, (1, 0, 0, 1, x, 0)))
    x += glyphs[name].width
xmin, ymin, xmax, ymax = bounds.bounds
# Centred on the square by their ink, flipped to the picture's y down.
dx = size / 2 - (xmin + xmax) / 2 * scale
dy = size / 2 + (ymin + ymax) / 2 * scale
pen = SVGPathPen(glyphs, ntos=lambda v: ('%.2f' % v).rstrip('0').rstrip('.'))
x = 0
for name in names:
    glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, dx + x * scale, dy)))
    x += glyphs[name].width
print('<svg xmlns="http://www.w3.org/2000/svg" width="114" height="114" viewBox="0 0 114 114">')
print('  <rect x="0" y="0" width="114" height="114" rx="22" ry="22" fill="#b8322a"/>')
print('  <path fill="#ffffff" d="%s"/>' % pen.getCommands())
print('</svg>')
PY
for s in 16 22 24 32 48 64 96 128 256 512; do
  mkdir -p "${s}x${s}"
  rsvg-convert -w "$s" -h "$s" qiyu.svg -o "${s}x${s}/qiyu.png"
done
