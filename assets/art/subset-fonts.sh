#!/bin/sh
# Makes the two carried font subsets under assets/fonts: every Chinese character that
# the sources hold (the texts in src/ and the reward page) plus ASCII, from Noto Sans CJK
# SC Bold, and ASCII with × ÷ − in DejaVu Sans Bold for the digits. Renamed so they never shadow a full
# copy installed on the machine. render.sh runs it; run it alone after adding Chinese text.
#
#   assets/art/subset-fonts.sh
#
# Needs python3 with fontTools and the Noto Sans CJK and DejaVu fonts.
set -eu

ART=$(cd "$(dirname "$0")" && pwd)
ASSETS=$(dirname "$ART")
ROOT=$(dirname "$ASSETS")
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
CJK_TTC=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
DEJAVU_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

"$PY" - "$CJK_TTC" "$DEJAVU_BOLD" "$ASSETS/fonts" "$ROOT/src" <<'PYEOF'
import os, re, sys
from fontTools.ttLib import TTFont
from fontTools import subset

cjk, dejavu, out, src = sys.argv[1:5]
ascii_text = ''.join(chr(c) for c in range(0x20, 0x7f))

# The same ranges and files as the coverage test in tests/assets/tst_pictures.cpp. The
# reward page is read from its UTF-8 copy; its test keeps that equal to the GB2312 page.
CHINESE = re.compile('[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]')
found = set()
for folder, _, files in os.walk(src):
    for name in files:
        if name.endswith(('.cpp', '.h')) or name.endswith('.utf8.html'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                found.update(CHINESE.findall(f.read()))
chinese = ''.join(sorted(found))

def make(src, number, text, family, psname, dest):
    font = TTFont(src, fontNumber=number, recalcTimestamp=False, lazy=False)
    opts = subset.Options()
    opts.name_IDs = ['*']
    opts.name_languages = ['*']
    opts.notdef_outline = True
    opts.recalc_timestamp = False
    opts.drop_tables += ['FFTM']
    sub = subset.Subsetter(opts)
    sub.populate(text=text)
    sub.subset(font)
    name = font['name']
    for rec in list(name.names):
        if rec.nameID in (16, 17, 21, 22):
            name.removeNames(nameID=rec.nameID)
    for rec in name.names:
        if rec.nameID == 1:
            rec.string = family
        elif rec.nameID == 2:
            rec.string = 'Bold'
        elif rec.nameID == 3:
            rec.string = psname + ' (subset)'
        elif rec.nameID == 4:
            rec.string = family + ' Bold'
        elif rec.nameID == 6:
            rec.string = psname
    if 'CFF ' in font:
        font['CFF '].cff.fontNames = [psname]
    font.save(dest)

# □ marks the blank of a question on screen.
make(cjk, 2, ascii_text + chinese + '\u25a1', 'Sumwick CJK', 'SumwickCJK-Bold', out + '/SumwickCJK-Bold.otf')
# The signs of printed sums (× ÷ −) travel with the digits.
make(dejavu, -1, ascii_text + '\u00d7\u00f7\u2212', 'Sumwick Digits', 'SumwickDigits-Bold', out + '/SumwickDigits-Bold.ttf')
print('subset-fonts.sh: %d Chinese characters' % len(chinese))
PYEOF
