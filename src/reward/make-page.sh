#!/bin/sh
# Rebuilds level.html, the GB2312 bytes the program carries, from level.utf8.html.
# Both keep CR LF line ends; the UTF-8 copy is normalised too so the two stay equal.
set -eu
cd "$(dirname "$0")"
python3 - <<'PY'
with open('level.utf8.html', encoding='utf-8-sig', newline='') as f:
    src = f.read()
text = src.replace('\r\n', '\n').replace('\r', '\n').replace('\n', '\r\n')
if not text.endswith('\r\n'):
    text += '\r\n'
with open('level.utf8.html', 'w', encoding='utf-8', newline='') as f:
    f.write(text)
with open('level.html', 'wb') as f:
    f.write(text.encode('gb2312'))
PY
