#!/usr/bin/env python3
"""Draws the settings program's page icons (80 x 80) and its window icons
(48, 32 and 16) as XPM sources. Run it in this folder after changing a drawing:
    python3 make_icons.py
Each icon is a rounded tile in the page's colour with a light symbol on it."""

import math

PALETTE = {
    ' ': 'None',
    '.': '#FFFFFF',
    'd': '#1F2A36',
}

def tile(size, colour, draw):
    s = size
    grid = [[' '] * s for _ in range(s)]
    r = s * 0.18
    for y in range(s):
        for x in range(s):
            cx = min(max(x + 0.5, r), s - r)
            cy = min(max(y + 0.5, r), s - r)
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r and 1 <= x < s - 1 and 1 <= y < s - 1:
                grid[y][x] = 'b'
    def put(x, y, ch='.'):
        x, y = int(x), int(y)
        if 0 <= x < s and 0 <= y < s and grid[y][x] != ' ':
            grid[y][x] = ch
    def rect(x0, y0, x1, y1, ch='.'):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                put(x, y, ch)
    def disc(cx, cy, rad, ch='.'):
        for y in range(s):
            for x in range(s):
                if math.hypot(x + 0.5 - cx * s, y + 0.5 - cy * s) <= rad * s:
                    put(x, y, ch)
    def ring(cx, cy, rad, width, ch='.'):
        for y in range(s):
            for x in range(s):
                d = math.hypot(x + 0.5 - cx * s, y + 0.5 - cy * s)
                if rad * s - width * s <= d <= rad * s:
                    put(x, y, ch)
    def tri(points, ch='.'):
        (ax, ay), (bx, by), (qx, qy) = [(px * s, py * s) for px, py in points]
        def side(px, py, x1, y1, x2, y2):
            return (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2)
        for y in range(s):
            for x in range(s):
                px, py = x + 0.5, y + 0.5
                d1 = side(px, py, ax, ay, bx, by)
                d2 = side(px, py, bx, by, qx, qy)
                d3 = side(px, py, qx, qy, ax, ay)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    put(x, y, ch)
    draw(rect, disc, ring, tri)
    return grid, colour

def server(rect, disc, ring, tri):
    for top in (0.2, 0.42, 0.64):
        rect(0.22, top, 0.78, top + 0.16)
        disc(0.68, top + 0.08, 0.035, 'd')

def password(rect, disc, ring, tri):
    ring(0.5, 0.38, 0.17, 0.06)
    rect(0.26, 0.45, 0.74, 0.8)
    disc(0.5, 0.6, 0.05, 'd')
    rect(0.48, 0.6, 0.52, 0.71, 'd')

def proxy(rect, disc, ring, tri):
    rect(0.18, 0.3, 0.62, 0.38)
    tri([(0.6, 0.2), (0.82, 0.34), (0.6, 0.48)])
    rect(0.38, 0.62, 0.82, 0.7)
    tri([(0.4, 0.52), (0.18, 0.66), (0.4, 0.8)])

def conference(rect, disc, ring, tri):
    for cx in (0.3, 0.7):
        disc(cx, 0.36, 0.1)
        disc(cx, 0.72, 0.17)
    disc(0.5, 0.42, 0.12)
    disc(0.5, 0.82, 0.2)

def recording(rect, disc, ring, tri):
    ring(0.5, 0.5, 0.3, 0.06)
    disc(0.5, 0.5, 0.17, 'r')

def schedule(rect, disc, ring, tri):
    ring(0.5, 0.5, 0.3, 0.06)
    rect(0.47, 0.28, 0.53, 0.52)
    rect(0.47, 0.47, 0.68, 0.53)

def slide(rect, disc, ring, tri):
    rect(0.18, 0.22, 0.82, 0.66)
    rect(0.24, 0.28, 0.76, 0.6, 'b')
    tri([(0.42, 0.34), (0.62, 0.44), (0.42, 0.54)])
    rect(0.47, 0.66, 0.53, 0.8)
    rect(0.34, 0.78, 0.66, 0.83)

def publish(rect, disc, ring, tri):
    tri([(0.5, 0.16), (0.78, 0.46), (0.22, 0.46)])
    rect(0.42, 0.44, 0.58, 0.7)
    rect(0.2, 0.76, 0.8, 0.83)

def general(rect, disc, ring, tri):
    for i in range(8):
        a = i * math.pi / 4
        disc(0.5 + 0.27 * math.cos(a), 0.5 + 0.27 * math.sin(a), 0.08)
    disc(0.5, 0.5, 0.25)
    disc(0.5, 0.5, 0.1, 'b')

def uploader(rect, disc, ring, tri):
    for dx in (-0.14, 0.14):
        tri([(0.5 + dx, 0.18), (0.7 + dx, 0.4), (0.3 + dx, 0.4)])
        rect(0.44 + dx, 0.39, 0.56 + dx, 0.62)
    rect(0.18, 0.7, 0.82, 0.78)

def window(rect, disc, ring, tri):
    rect(0.2, 0.24, 0.8, 0.32)
    rect(0.2, 0.46, 0.8, 0.54)
    rect(0.2, 0.68, 0.8, 0.76)
    disc(0.36, 0.28, 0.09)
    disc(0.64, 0.5, 0.09)
    disc(0.44, 0.72, 0.09)

ICONS = [
    ('config_server', '#2F6FB3', server),
    ('config_password', '#B3882F', password),
    ('config_proxy', '#4F8F5A', proxy),
    ('config_conference', '#7A4FB3', conference),
    ('config_recording', '#5A6470', recording),
    ('config_schedule', '#2F8F99', schedule),
    ('config_slide', '#B35A2F', slide),
    ('config_publish', '#3F7F3F', publish),
    ('config_general', '#4A5A8A', general),
    ('config_uploader', '#8A4A6A', uploader),
]

def write(name, size, colour, draw):
    grid, colour = tile(size, colour, draw)
    palette = dict(PALETTE)
    palette['b'] = colour
    palette['r'] = '#E0403A'
    used = sorted({ch for row in grid for ch in row})
    with open(f'{name}.xpm', 'w') as out:
        out.write('/* XPM */\n')
        out.write(f'/* Drawn by make_icons.py. */\n')
        out.write(f'static const char* const {name}_xpm[] = {{\n')
        out.write(f'"{size} {size} {len(used)} 1",\n')
        for ch in used:
            out.write(f'"{ch} c {palette[ch]}",\n')
        out.write(',\n'.join(f'"{"".join(row)}"' for row in grid))
        out.write('};\n')

for name, colour, draw in ICONS:
    write(name, 80, colour, draw)
for size in (48, 32, 16):
    write(f'settings_{size}', size, '#2F6FB3', window)
