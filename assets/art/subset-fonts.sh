#!/bin/sh
# Makes the two carried font subsets under assets/fonts: every Chinese character that
# the sources hold (the texts in src/ and the reward page) and that Qt's own Chinese texts
# can show in the widgets the program uses (the contexts below, read from qtbase_zh_CN.qm),
# plus ASCII and the marks of printed questions, from Noto Sans CJK SC Bold, and ASCII with
# × ÷ − ○ … in DejaVu Sans Bold for the digits. A third face, for the children's names that
# parents type, adds the 6763 characters of GB 2312 (listed by Python's own codec) and is only
# loaded when a family shares the program. A fourth holds only the reward page's own
# characters: the reward view hands it to every page it loads, so it carries nothing else.
# Renamed so they never shadow a full copy installed on the machine. render.sh runs it; run
# it alone after adding Chinese text.
#
#   assets/art/subset-fonts.sh
#
# Needs python3 with fontTools, the Noto Sans CJK and DejaVu fonts, and Qt's translations
# (qt6-translations-l10n; QT_TRANSLATIONS names another folder).
set -eu

ART=$(cd "$(dirname "$0")" && pwd)
ASSETS=$(dirname "$ART")
ROOT=$(dirname "$ASSETS")
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
CJK_TTC=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
DEJAVU_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
QT_QM=${QT_TRANSLATIONS:-/usr/share/qt6/translations}/qtbase_zh_CN.qm
[ -f "$QT_QM" ] || { echo "subset-fonts.sh: $QT_QM is missing (qt6-translations-l10n)" >&2; exit 1; }

"$PY" - "$CJK_TTC" "$DEJAVU_BOLD" "$ASSETS/fonts" "$ROOT/src" "$QT_QM" <<'PYEOF'
import os, re, struct, sys
from fontTools.ttLib import TTFont
from fontTools import subset

cjk, dejavu, out, src, qm = sys.argv[1:6]

# Qt's own texts that can reach the screen: the edit menus of the line edits (and the
# shortcut names in them), the file dialog with its list and scroll bars, message boxes and
# button boxes, and the platform themes' standard buttons.
QT_CONTEXTS = {
    'QLineEdit', 'QWidgetTextControl', 'QUnicodeControlCharacterMenu', 'QShortcut',
    'QFileDialog', 'QFileSystemModel', 'QComboBox', 'QScrollBar',
    'QMessageBox', 'QDialogButtonBox', 'QPlatformTheme', 'QGnomeTheme',
}

def qm_texts(path, contexts):
    """The translations of the given contexts in a .qm file."""
    data = open(path, 'rb').read()
    if data[:16] != bytes.fromhex('3CB86418CAEF9C95CD211CBF60A1BDDD'):
        sys.exit('subset-fonts.sh: %s is no Qt translation' % path)
    pos, messages = 16, b''
    while pos < len(data):
        tag, size = data[pos], struct.unpack('>I', data[pos + 1:pos + 5])[0]
        if tag == 0x69:
            messages = data[pos + 5:pos + 5 + size]
        pos += 5 + size
    texts, current, context, pos = [], [], None, 0
    while pos < len(messages):
        tag = messages[pos]
        pos += 1
        if tag == 1:  # end of a message
            if context in contexts:
                texts += current
            current, context = [], None
            continue
        if tag == 5:  # obsolete, no payload
            continue
        size = struct.unpack('>I', messages[pos:pos + 4])[0]
        pos += 4
        if size == 0xFFFFFFFF:
            continue
        value = messages[pos:pos + size]
        pos += size
        if tag == 3:
            current.append(value.decode('utf-16-be'))
        elif tag == 7:
            context = value.decode('utf-8')
    return texts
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
from_src = len(found)
reward_found = set()
with open(os.path.join(src, 'reward', 'level.utf8.html'), encoding='utf-8') as f:
    reward_found.update(CHINESE.findall(f.read()))
for text in qm_texts(qm, QT_CONTEXTS):
    found.update(CHINESE.findall(text))
chinese = ''.join(sorted(found))

def make(src, number, text, family, psname, dest, hinting=True):
    font = TTFont(src, fontNumber=number, recalcTimestamp=False, lazy=False)
    opts = subset.Options()
    opts.name_IDs = ['*']
    opts.name_languages = ['*']
    opts.notdef_outline = True
    opts.recalc_timestamp = False
    opts.drop_tables += ['FFTM']
    opts.hinting = hinting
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

# The marks of printed questions: □ a blank, ○ the place of a compare's relation, …… between
# a quotient and its remainder, and the signs × ÷ −.
marks = '\u25a1\u25cb\u2026\u00d7\u00f7\u2212'
make(cjk, 2, ascii_text + chinese + marks, 'Sumwick CJK', 'SumwickCJK-Bold', out + '/SumwickCJK-Bold.otf')
# The signs of printed sums and the marks of the newer questions travel with the digits.
make(dejavu, -1, ascii_text + marks[1:], 'Sumwick Digits', 'SumwickDigits-Bold', out + '/SumwickDigits-Bold.ttf')
common = ''.join(bytes([hi, lo]).decode('gb2312') for hi in range(0xB0, 0xF8)
                 for lo in range(0xA1, 0xFF) if not (hi == 0xD7 and lo > 0xF9))
# Without hints: a fifth smaller, and names are drawn large enough not to need them.
make(cjk, 2, ascii_text + chinese + common, 'Sumwick Names', 'SumwickNames-Bold',
     out + '/SumwickNames-Bold.otf', hinting=False)
# The same outlines and hints as the CJK face, for the reward page's characters alone.
make(cjk, 2, ''.join(sorted(reward_found)), 'Sumwick Reward', 'SumwickReward-Bold',
     out + '/SumwickReward-Bold.otf')
print('subset-fonts.sh: %d Chinese characters, %d of them for Qt\'s own texts only'
      % (len(chinese), len(chinese) - from_src))
PYEOF
