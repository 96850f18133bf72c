#!/usr/bin/env bash
# Draws the poll editor's pictures with ImageMagick. The PNG files it writes are
# kept in the repository; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
font=DejaVu-Sans-Bold

page='fill white stroke "#555555" stroke-width 2 polygon 10,4 30,4 38,12 38,44 10,44 10,4'
icon() {  # name, draw commands
  convert -size 48x48 xc:none -draw "$2" "$tmp/$1.png"
}
icon open 'fill "#e8b33a" stroke "#8a6412" stroke-width 2 polygon 4,12 18,12 22,16 42,16 42,40 4,40 4,12 fill "#f6d06a" polygon 8,22 46,22 40,40 4,40 8,22'
icon save 'fill "#2f5fb3" stroke "#1b3a70" stroke-width 2 roundrectangle 6,6 42,42 3,3 fill white stroke none rectangle 12,8 36,22 fill "#1b3a70" rectangle 14,30 34,42 fill "#cccccc" rectangle 28,32 32,40'
icon new "$page"' fill "#2e9a36" stroke none rectangle 20,18 28,38 rectangle 14,24 34,32'
icon delete "$page"' stroke "#d01c1c" stroke-width 6 line 16,18 32,38 line 32,18 16,38'
icon up 'fill "#2e9a36" stroke "#1d6423" stroke-width 2 polygon 24,4 44,26 32,26 32,44 16,44 16,26 4,26 24,4'
icon down 'fill "#2e9a36" stroke "#1d6423" stroke-width 2 polygon 24,44 44,22 32,22 32,4 16,4 16,22 4,22 24,44'
names=(open save new delete up down)
for n in "${names[@]}"; do
  convert "$tmp/$n.png" -colorspace Gray -channel RGB -fill white -colorize 45% +channel "$tmp/$n-grey.png"
done
files=()
for n in "${names[@]}"; do files+=("$tmp/$n.png"); done
for n in "${names[@]}"; do files+=("$tmp/$n-grey.png"); done
convert "${files[@]}" +append +repage -depth 8 -define png:color-type=6 toolbar.png

# Question states: complete, incomplete, not yet judged (empty).
convert -size 16x16 xc:none -fill none -stroke "#1f9a2a" -strokewidth 3 -draw 'polyline 2,8 6,13 14,3' "$tmp/s0.png"
convert -size 16x16 xc:none -stroke "#d01c1c" -strokewidth 3 -draw 'line 3,3 13,13 line 13,3 3,13' "$tmp/s1.png"
convert -size 16x16 xc:none "$tmp/s2.png"
convert "$tmp/s0.png" "$tmp/s1.png" "$tmp/s2.png" +append +repage -depth 8 -define png:color-type=6 states.png

convert -size 16x16 xc:none -stroke "#333333" -strokewidth 2 -draw 'line 4,4 11,11 line 11,4 4,11' +repage -depth 8 -define png:color-type=6 remove.png

# Answer row marks: a radio mark or a check box, then the row's letter.
for kind in single multiple; do
  row=()
  for letter in A B C D E F G H I J; do
    if [ "$kind" = single ]; then
      mark='fill white stroke "#444444" stroke-width 1 circle 7,7 7,1 fill "#444444" stroke none circle 7,7 7,5'
    else
      mark='fill white stroke "#444444" stroke-width 1 rectangle 1,1 13,13 stroke "#444444" stroke-width 2 line 4,7 6,10 line 6,10 11,3'
    fi
    convert -size 32x15 xc:none -draw "$mark" -font "$font" -pointsize 11 -fill "#222222" \
      -annotate +18+12 "$letter" "$tmp/$kind-$letter.png"
    row+=("$tmp/$kind-$letter.png")
  done
  convert "${row[@]}" +append +repage -depth 8 -define png:color-type=6 "answer-$kind.png"
done

# The window icon: a page with a check mark and a bar chart.
convert -size 48x48 xc:none -draw "$page" -fill "#2f5fb3" -stroke none \
  -draw 'rectangle 14,30 19,40 rectangle 22,22 27,40 rectangle 30,14 35,40' +repage -depth 8 -define png:color-type=6 quizcraft.png
