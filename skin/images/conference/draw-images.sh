#!/usr/bin/env bash
# Draws the conference popups' pictures with ImageMagick. The files it writes are
# kept in the repository; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The close button: one strip of four 16x16 frames (normal, pressed, hover, disabled).
frame() {  # name, background, cross colour
  convert -size 16x16 xc:"$2" -stroke "$3" -strokewidth 2 -draw 'line 4,4 11,11 line 11,4 4,11' "$tmp/$1.png"
}
frame normal none '#555555'
frame pressed '#b0b0b0' '#222222'
frame hover '#dddddd' '#c02020'
frame disabled none '#bbbbbb'
convert "$tmp/normal.png" "$tmp/pressed.png" "$tmp/hover.png" "$tmp/disabled.png" +append +repage \
  -depth 8 -define png:color-type=6 button/close.png

# The wait picture: a ring of eight dots, one of them dark, going round.
dots=()
for step in 0 1 2 3 4 5 6 7; do
  draw=''
  for n in 0 1 2 3 4 5 6 7; do
    x=$(awk -v n="$n" 'BEGIN { printf "%d", 16 + 11 * cos(n * 3.14159265 / 4) }')
    y=$(awk -v n="$n" 'BEGIN { printf "%d", 16 + 11 * sin(n * 3.14159265 / 4) }')
    if [ "$n" -eq "$step" ]; then colour='#2f5fb3'; else colour='#c8d4ea'; fi
    draw="$draw fill \"$colour\" circle $x,$y $((x + 3)),$y"
  done
  convert -size 32x32 xc:white -draw "$draw" "$tmp/wait$step.png"
  dots+=("$tmp/wait$step.png")
done
convert -delay 10 -loop 0 "${dots[@]}" icon/wait.gif

# The small information sign of the presenter question.
convert -size 32x32 xc:none -fill '#2f5fb3' -draw 'circle 16,16 16,2' \
  -fill white -draw 'rectangle 14,13 18,25 circle 16,8 16,6' \
  -depth 8 -define png:color-type=6 icon/tip_info_small.png

# The palette of the name-label colour dialog: a board with four colours.
convert -size 32x32 xc:none -fill '#e8d4a8' -stroke '#8a6d3b' -strokewidth 1 -draw 'ellipse 16,16 14,12 0,360' \
  -stroke none -fill '#d03030' -draw 'circle 9,12 9,9' -fill '#30a030' -draw 'circle 16,9 16,6' \
  -fill '#3050d0' -draw 'circle 23,12 23,9' -fill '#f0c020' -draw 'circle 22,20 22,17' \
  -fill none -stroke '#8a6d3b' -draw 'circle 12,21 12,18' \
  -depth 8 -define png:color-type=6 icon/palette.png
