#!/usr/bin/env bash
# Draws the device tester's pictures with ImageMagick and writes them as XPM
# sources that the program compiles in. The files it writes are kept in the
# repository; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ImageMagick names the array after the file and declares it writable; the
# program wants a constant array of constant texts.
to_xpm() {  # png, array name
  convert "$1" -colors 64 -depth 8 "$tmp/$2.xpm"
  sed -E "s/^static (const )?char \*[A-Za-z0-9_]*\[\]/static const char* const $2_xpm[]/" "$tmp/$2.xpm" > "$2.xpm"
}

tile() {  # size, output, draw...
  local size=$1 out=$2
  shift 2
  convert -size "${size}x${size}" xc:'#c0c0c0' "$@" "$out"
}

# The page buttons: preview, video capture, audio capture, audio playback, 64x64 each.
tile 64 "$tmp/p0.png" -fill '#f4f4f4' -stroke '#707070' -strokewidth 2 -draw 'roundrectangle 3,3 60,60 8,8' \
  -fill '#303030' -stroke none -draw 'rectangle 12,16 52,44' -fill '#4a90d9' -draw 'rectangle 15,19 49,41' \
  -fill '#f0d0a0' -draw 'circle 32,27 32,23' -draw 'ellipse 32,40 8,5 180,360' \
  -fill '#303030' -draw 'rectangle 28,44 36,49 rectangle 22,49 42,51'
tile 64 "$tmp/p1.png" -fill '#f4f4f4' -stroke '#707070' -strokewidth 2 -draw 'roundrectangle 3,3 60,60 8,8' \
  -fill '#404040' -stroke none -draw 'roundrectangle 10,22 42,46 4,4' -draw 'polygon 42,30 54,23 54,45 42,38' \
  -fill '#4a90d9' -draw 'circle 26,34 26,28' -fill '#d0e4f8' -draw 'circle 24,32 24,30'
tile 64 "$tmp/p2.png" -fill '#f4f4f4' -stroke '#707070' -strokewidth 2 -draw 'roundrectangle 3,3 60,60 8,8' \
  -fill '#404040' -stroke none -draw 'roundrectangle 25,12 39,36 7,7' \
  -fill none -stroke '#404040' -strokewidth 3 -draw 'arc 19,22 45,44 0,180' \
  -draw 'line 32,44 32,50 line 24,51 40,51'
tile 64 "$tmp/p3.png" -fill '#f4f4f4' -stroke '#707070' -strokewidth 2 -draw 'roundrectangle 3,3 60,60 8,8' \
  -fill '#404040' -stroke none -draw 'polygon 12,26 20,26 32,16 32,48 20,38 12,38' \
  -fill none -stroke '#4a90d9' -strokewidth 3 -draw 'arc 28,22 42,42 -60,60' -draw 'arc 28,14 52,50 -60,60'
convert "$tmp/p0.png" "$tmp/p1.png" "$tmp/p2.png" "$tmp/p3.png" +append +repage "$tmp/page_strip.png"
to_xpm "$tmp/page_strip.png" devprobe_pages

# The small pictures, 30x30 each: video, audio capture and audio playback signs,
# start, stop, settings, start disabled, a blank one, settings disabled.
small() {  # output, draw...
  local out=$1
  shift
  convert -size 30x30 xc:white "$@" "$out"
}
small "$tmp/s0.png" -fill '#404040' -draw 'roundrectangle 3,9 19,23 2,2 polygon 19,13 27,8 27,24 19,19'
small "$tmp/s1.png" -fill '#404040' -draw 'roundrectangle 11,3 19,17 4,4' \
  -fill none -stroke '#404040' -strokewidth 2 -draw 'arc 7,9 23,21 0,180 line 15,21 15,25 line 10,26 20,26'
small "$tmp/s2.png" -fill '#404040' -draw 'polygon 4,11 9,11 16,5 16,25 9,19 4,19' \
  -fill none -stroke '#404040' -strokewidth 2 -draw 'arc 13,9 23,21 -60,60 arc 13,4 27,26 -60,60'
small "$tmp/s3.png" -fill '#2e9e3e' -draw 'circle 15,15 15,2' -fill white -draw 'polygon 11,8 22,15 11,22'
small "$tmp/s4.png" -fill '#c83232' -draw 'circle 15,15 15,2' -fill white -draw 'rectangle 10,10 20,20'
small "$tmp/s5.png" -fill '#5a6e8c' -draw 'circle 15,15 15,3' \
  -fill white -draw 'rectangle 8,9 22,11 rectangle 8,14 22,16 rectangle 8,19 22,21' \
  -fill '#f0c020' -draw 'rectangle 17,8 19,12 rectangle 10,13 12,17 rectangle 15,18 17,22'
small "$tmp/s6.png" -fill '#b4b4b4' -draw 'circle 15,15 15,2' -fill '#eeeeee' -draw 'polygon 11,8 22,15 11,22'
small "$tmp/s7.png"
small "$tmp/s8.png" -fill '#b4b4b4' -draw 'circle 15,15 15,3' \
  -fill '#eeeeee' -draw 'rectangle 8,9 22,11 rectangle 8,14 22,16 rectangle 8,19 22,21'
convert "$tmp"/s[0-8].png +append +repage "$tmp/small_strip.png"
to_xpm "$tmp/small_strip.png" devprobe_small

# The Exit button, 20x20.
convert -size 20x20 xc:'#c0c0c0' -fill '#d04040' -draw 'roundrectangle 1,1 18,18 3,3' \
  -stroke white -strokewidth 2 -draw 'line 6,6 13,13 line 13,6 6,13' "$tmp/exit.png"
to_xpm "$tmp/exit.png" devprobe_exit

# The face of "Enter Conference Room", 310x64: a door with an arrow.
convert -size 310x64 xc:'#c0c0c0' -fill '#2f6fb3' -stroke '#1d4f86' -strokewidth 2 \
  -draw 'roundrectangle 2,4 307,59 12,12' -stroke none -fill '#f4f4f4' -draw 'rectangle 132,14 168,50' \
  -fill '#2f6fb3' -draw 'rectangle 137,18 163,50' -fill '#f0c020' -draw 'circle 158,34 158,32' \
  -fill white -draw 'rectangle 100,29 120,39 polygon 120,22 134,34 120,46' \
  -fill '#7fb2e6' -draw 'rectangle 20,31 44,37 rectangle 52,31 76,37 rectangle 234,31 258,37 rectangle 266,31 290,37' \
  "$tmp/enter.png"
to_xpm "$tmp/enter.png" devprobe_enter
