#!/usr/bin/env python3
"""Draws the player's toolbar strips (12 pictures of 24 x 24, normal and disabled) and
its program icon (32 x 32) as XPM files. Run it again after changing a picture:
    python3 make_images.py"""

S = 24

def blank(w, h):
    return [[' '] * w for _ in range(h)]

def rect(p, x0, y0, x1, y1, c, fill=True):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if fill or x in (x0, x1) or y in (y0, y1):
                p[y][x] = c

def line(p, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        p[round(y0 + (y1 - y0) * i / n)][round(x0 + (x1 - x0) * i / n)] = c

def disc(p, cx, cy, r, c):
    for y in range(S):
        for x in range(S):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                p[y][x] = c

def tool(draw):
    p = blank(S, S)
    draw(p)
    return p

def open_(p):
    rect(p, 2, 7, 21, 19, 'y'); rect(p, 2, 5, 9, 7, 'y'); rect(p, 2, 5, 21, 19, 'k', False)

def save(p):
    rect(p, 3, 3, 20, 20, 'b'); rect(p, 6, 3, 17, 9, 'w'); rect(p, 7, 13, 16, 20, 'g'); rect(p, 3, 3, 20, 20, 'k', False)

def trim(p):
    disc(p, 6, 17, 3, 'r'); disc(p, 17, 17, 3, 'r'); line(p, 7, 15, 17, 3, 'k'); line(p, 16, 15, 6, 3, 'k')

def title(p):
    rect(p, 4, 4, 19, 6, 'k'); rect(p, 10, 4, 13, 20, 'k')

def keywords(p):
    disc(p, 7, 11, 4, 'y'); rect(p, 10, 10, 20, 12, 'y'); rect(p, 17, 12, 18, 15, 'y'); disc(p, 7, 11, 1, ' ')

def notes(p):
    rect(p, 4, 2, 19, 21, 'w'); rect(p, 4, 2, 19, 21, 'k', False)
    for y in (6, 10, 14, 18):
        line(p, 7, y, 16, y, 'b')

def chapter(p):
    for i, y in enumerate((4, 10, 16)):
        rect(p, 3, y, 6, y + 3, 'r'); rect(p, 9, y + 1, 20, y + 2, 'k')

def dual(p):
    rect(p, 1, 6, 10, 17, 'b'); rect(p, 13, 6, 22, 17, 'b'); rect(p, 1, 6, 10, 17, 'k', False); rect(p, 13, 6, 22, 17, 'k', False)

def left(p):
    rect(p, 1, 6, 10, 17, 'b'); rect(p, 1, 6, 10, 17, 'k', False); rect(p, 13, 6, 22, 17, 'k', False)

def right(p):
    rect(p, 13, 6, 22, 17, 'b'); rect(p, 1, 6, 10, 17, 'k', False); rect(p, 13, 6, 22, 17, 'k', False)

def publish(p):
    disc(p, 11, 14, 8, 'b'); disc(p, 11, 14, 6, 'w'); rect(p, 10, 2, 13, 15, 'g'); line(p, 6, 7, 11, 2, 'g'); line(p, 17, 7, 12, 2, 'g')

def setting(p):
    disc(p, 11, 11, 8, 'g')
    for x, y in ((11, 1), (11, 21), (1, 11), (21, 11)):
        rect(p, x - 1, y - 1, x + 1, y + 1, 'g')
    disc(p, 11, 11, 3, ' ')

TOOLS = [open_, save, trim, title, keywords, notes, chapter, dual, left, right, publish, setting]

NORMAL = {' ': 'None', 'k': '#202020', 'y': '#E8B830', 'b': '#3070C0', 'w': '#F4F4F4', 'g': '#30A050', 'r': '#C03030'}
GREY = {' ': 'None', 'k': '#909090', 'y': '#C0C0C0', 'b': '#A8A8A8', 'w': '#E0E0E0', 'g': '#B0B0B0', 'r': '#A0A0A0'}

def write(name, variable, picture, palette):
    used = sorted({c for row in picture for c in row})
    h, w = len(picture), len(picture[0])
    rows = ['"%d %d %d 1",' % (w, h, len(used))]
    rows += ['"%s c %s",' % (c, palette[c]) for c in used]
    rows += ['"%s"%s' % (''.join(row), ',' if i + 1 < h else '') for i, row in enumerate(picture)]
    with open(name, 'w') as out:
        out.write('/* XPM */\n/* Drawn by make_images.py. */\nstatic const char* const %s[] = {\n' % variable)
        out.write('\n'.join(rows) + '\n};\n')

def strip():
    pictures = [tool(draw) for draw in TOOLS]
    return [sum((p[y] for p in pictures), []) for y in range(S)]

write('toolbar_normal.xpm', 'toolbar_normal_xpm', strip(), NORMAL)
write('toolbar_disabled.xpm', 'toolbar_disabled_xpm', strip(), GREY)

icon = blank(32, 32)
rect(icon, 2, 4, 29, 27, 'b'); rect(icon, 2, 4, 29, 27, 'k', False)
for y in range(9, 23):
    half = (y - 9) if y < 16 else (22 - y)
    for x in range(12, 13 + half):
        icon[y][x] = 'w'
write('wxicon_aaa.xpm', 'WXICON_AAA_xpm', icon, NORMAL)
