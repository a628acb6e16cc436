#!/bin/sh
# Renders the children's animal pictures, children/childNN.svg, into
# assets/pictures/children/childNN.png (160 x 160) and childNN@2x.png (320 x 320).
# render.sh runs it; run it alone after changing one of those drawings.
#
#   assets/art/render-children.sh
#
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -eu

ART=$(cd "$(dirname "$0")" && pwd)
OUT=$(dirname "$ART")/pictures/children

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "render-children.sh: please install $tool" >&2; exit 1; }
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# The discs are round, so the corners stay transparent: 32-bit PNGs without time stamps,
# so a re-render changes only the pictures whose drawing changed.
for src in "$ART"/children/child[0-9][0-9].svg; do
  name=$(basename "$src" .svg)
  for z in 1 2; do
    sfx=""; [ "$z" = 2 ] && sfx="@2x"
    rsvg-convert -z "$z" "$src" -o "$TMP/$name.png"
    convert "$TMP/$name.png" -strip -define png:exclude-chunks=date,time "PNG32:$OUT/$name$sfx.png"
  done
done
