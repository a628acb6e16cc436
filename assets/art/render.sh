#!/bin/sh
# Renders every committed picture, icon and font subset under assets/ from the
# sources in this folder. Run it after changing any SVG here; the build itself
# only uses the rendered files.
#
#   assets/art/render.sh
#
# Needs rsvg-convert, cjpeg, ImageMagick, python3 with fontTools, and the
# Noto Sans CJK and DejaVu fonts; as root on Debian it installs what is missing.
set -eu

ART=$(cd "$(dirname "$0")" && pwd)
ASSETS=$(dirname "$ART")
PICS=$ASSETS/pictures
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

CJK_TTC=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
DEJAVU_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

missing=""
command -v rsvg-convert >/dev/null 2>&1 || missing="$missing librsvg2-bin"
command -v cjpeg >/dev/null 2>&1 || missing="$missing libjpeg-turbo-progs"
command -v convert >/dev/null 2>&1 || missing="$missing imagemagick"
"$PY" -c 'import fontTools' >/dev/null 2>&1 || missing="$missing python3-fonttools"
[ -f "$CJK_TTC" ] || missing="$missing fonts-noto-cjk"
[ -f "$DEJAVU_BOLD" ] || missing="$missing fonts-dejavu-core"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  else
    echo "render.sh: please install:$missing" >&2
    exit 1
  fi
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$PICS" "$ASSETS/reward" "$ASSETS/fonts"

# librsvg draws an <image> that points at an SVG as a bitmap at the child's own
# size, which blurs the twemoji at 2x. Splice such children in as nested <svg>
# elements instead, so everything stays vector at every scale.
flatten() {
  "$PY" - "$1" "$2" <<'PYEOF'
import os, re, sys

IMAGE = re.compile(r'<image\b([^>]*?)/>', re.S)
ATTR = re.compile(r'([\w:-]+)\s*=\s*"([^"]*)"')
ROOT = re.compile(r'<svg\b([^>]*)>(.*)</svg>\s*$', re.S)

def splice(path, depth=0):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'<\?xml[^>]*\?>', '', text)
    base = os.path.dirname(path)

    def one(m):
        attrs = dict(ATTR.findall(m.group(1)))
        href = attrs.get('href') or attrs.get('xlink:href', '')
        if not href.endswith('.svg'):
            return m.group(0)
        if depth > 4:
            sys.exit('render.sh: nested too deep at ' + href)
        child = splice(os.path.join(base, href), depth + 1)
        root = ROOT.search(child)
        cattrs = dict(ATTR.findall(root.group(1)))
        box = cattrs.get('viewBox') or '0 0 %s %s' % (cattrs['width'], cattrs['height'])
        keep = ''.join(' %s="%s"' % (k, attrs[k]) for k in ('x', 'y', 'width', 'height', 'preserveAspectRatio') if k in attrs)
        inner = '<svg%s viewBox="%s" overflow="visible">%s</svg>' % (keep, box, root.group(2))
        wrap = ''.join(' %s="%s"' % (k, attrs[k]) for k in ('transform', 'opacity', 'style', 'filter') if k in attrs)
        return '<g%s>%s</g>' % (wrap, inner) if wrap else inner

    return IMAGE.sub(one, text)

out = splice(sys.argv[1])
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    f.write(out)
PYEOF
}

# $1 source svg (in art/), $2 zoom, $3 output png (RGBA, straight from librsvg)
raster() {
  flatten "$ART/$1" "$TMP/flat.svg"
  rsvg-convert -z "$2" "$TMP/flat.svg" -o "$3"
}

# Committed PNGs carry no time stamps, so a re-render changes only what changed.
PNGOPT="-strip -define png:exclude-chunks=date,time"

# Backgrounds: opaque 24-bit.
for n in 102 103 104 105 106 107; do
  for z in 1 2; do
    sfx=""; [ "$z" = 2 ] && sfx="@2x"
    raster "$n.svg" "$z" "$TMP/$n$sfx.png"
    # shellcheck disable=SC2086
    convert "$TMP/$n$sfx.png" -background white -alpha remove -alpha off $PNGOPT "PNG24:$PICS/$n$sfx.png"
  done
done

# Start screen: JPEG, chroma at full resolution so the coloured lettering stays crisp.
for z in 1 2; do
  sfx=""; [ "$z" = 2 ] && sfx="@2x"
  raster start.svg "$z" "$TMP/start.png"
  convert "$TMP/start.png" -background white -alpha remove -alpha off ppm:- |
    cjpeg -quality 94 -sample 1x1 -optimize > "$PICS/start$sfx.jpg"
done

# Buttons that lie on painted copies are cut out of the rendered background, so
# the picture and the painting under it are the same pixels.
crop() { # name w h x y
  for z in 1 2; do
    sfx=""; [ "$z" = 2 ] && sfx="@2x"
    # shellcheck disable=SC2086
    convert "$PICS/102$sfx.png" -crop "$(($2 * z))x$(($3 * z))+$(($4 * z))+$(($5 * z))" +repage \
      $PNGOPT "PNG24:$PICS/$1$sfx.png"
  done
}
crop levelbtn 171 49 25 19
crop js1 123 36 48 208
crop js2 123 36 48 256
crop js3 123 36 48 304
crop js4 123 36 48 352
crop weblink 163 56 25 394
crop jsbtn 133 70 619 329

# Buttons on the white band of the outcome pictures.
for b in nextbtn viewbtn; do
  for z in 1 2; do
    sfx=""; [ "$z" = 2 ] && sfx="@2x"
    raster "$b.svg" "$z" "$TMP/$b.png"
    # shellcheck disable=SC2086
    convert "$TMP/$b.png" $PNGOPT "PNG32:$PICS/$b$sfx.png"
  done
done

# Window icon, and a multi-size .ico for Windows.
flatten "$ART/icon.svg" "$TMP/icon.svg"
for s in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" "$TMP/icon.svg" -o "$TMP/icon-$s.png"
done
# shellcheck disable=SC2086
convert "$TMP/icon-32.png" $PNGOPT "PNG32:$PICS/icon.png"
# shellcheck disable=SC2086
convert "$TMP/icon-64.png" $PNGOPT "PNG32:$PICS/icon@2x.png"
convert "$TMP/icon-16.png" "$TMP/icon-24.png" "$TMP/icon-32.png" "$TMP/icon-48.png" \
  "$TMP/icon-64.png" "$TMP/icon-128.png" "$TMP/icon-256.png" "$PICS/icon.ico"

# Launcher icons: the same renderings at every hicolor size, and a scalable copy whose
# lettering is turned into outlines, so it looks the same on machines without DejaVu.
mkdir -p "$ASSETS/icons"
for s in 16 24 32 48 64 128 256; do
  # shellcheck disable=SC2086
  convert "$TMP/icon-$s.png" $PNGOPT "PNG32:$ASSETS/icons/sumwick-$s.png"
done
"$PY" - "$TMP/icon.svg" "$DEJAVU_BOLD" "$ASSETS/icons/sumwick.svg" <<'PYEOF'
import sys
import xml.etree.ElementTree as ET
from fontTools.ttLib import TTFont
from fontTools.pens.svgPathPen import SVGPathPen

src, fontfile, dest = sys.argv[1:4]
NS = 'http://www.w3.org/2000/svg'
ET.register_namespace('', NS)
font = TTFont(fontfile)
glyphs = font.getGlyphSet()
cmap = font.getBestCmap()
upem = font['head'].unitsPerEm

def num(v):
    return ('%.8f' % v).rstrip('0').rstrip('.')

tree = ET.parse(src)
root = tree.getroot()
parents = {c: p for p in root.iter() for c in p}

def inherited(el, name, default=None):
    while el is not None:
        if name in el.attrib:
            return el.attrib[name]
        el = parents.get(el)
    return default

for text in list(root.iter('{%s}text' % NS)):
    size = float(inherited(text, 'font-size'))
    scale = size / upem
    x, y = float(text.get('x')), float(text.get('y'))
    names = [cmap[ord(c)] for c in text.text]
    width = sum(glyphs[n].width for n in names) * scale
    anchor = inherited(text, 'text-anchor', 'start')
    x -= {'middle': width / 2, 'end': width}.get(anchor, 0)
    d = []
    for n in names:
        pen = SVGPathPen(glyphs)
        glyphs[n].draw(pen)
        d.append('<path transform="translate(%s %s) scale(%s -%s)" d="%s"/>' %
                 (num(x), num(y), num(scale), num(scale), pen.getCommands()))
        x += glyphs[n].width * scale
    g = ET.fromstring('<g xmlns="%s" fill="%s">%s</g>' % (NS, text.get('fill'), ''.join(d)))
    parent = parents[text]
    parent[list(parent).index(text)] = g
    parents.update({c: g for c in g})
    parents[g] = parent
for g in root.iter('{%s}g' % NS):
    for a in ('font-family', 'font-weight', 'font-size', 'text-anchor'):
        g.attrib.pop(a, None)
root.set('viewBox', root.get('viewBox') or '0 0 %s %s' % (root.get('width'), root.get('height')))
ET.indent(tree)
tree.write(dest, encoding='utf-8', xml_declaration=True)
with open(dest, 'a', encoding='utf-8') as f:
    f.write('\n')
PYEOF

# Reward icons: 70 x 70 progressive JPEG on white.
for n in 1 2 3 4; do
  raster "level$n.svg" 1 "$TMP/level$n.png"
  convert "$TMP/level$n.png" -background white -alpha remove -alpha off ppm:- |
    cjpeg -progressive -quality 95 -sample 1x1 -optimize > "$ASSETS/reward/level$n.jpg"
done

# The children's animal pictures.
"$ART/render-children.sh"

"$ART/subset-fonts.sh"

echo "render.sh: done"
