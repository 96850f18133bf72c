#!/usr/bin/env bash
# Draws the chat's pictures with ImageMagick: the 50 animated emoticons
# (face/01.gif .. face/50.gif, two frames each, a face of its own colour whose
# mouth moves) and the chat bar's buttons (button/ccp_*.png, strips of four
# 18 x 18 frames: normal, pressed, hover, disabled). The files it writes are
# kept in the repository; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for i in $(seq 1 50); do
  n=$(printf '%02d' "$i")
  hue=$(( (i * 37) % 360 ))
  face="fill hsl($hue,80%,60%) stroke #333333 stroke-width 1 circle 11,11 11,2 fill #222222 stroke none circle 8,9 8,7 circle 14,9 14,7"
  convert -size 22x22 xc:none -draw "$face stroke #222222 fill none stroke-width 1 arc 6,10 16,17 20,160" "$tmp/a.png"
  convert -size 22x22 xc:none -draw "$face fill #222222 stroke none ellipse 11,15 3,2 0,360" "$tmp/b.png"
  convert -delay 40 -loop 0 -dispose previous "$tmp/a.png" "$tmp/b.png" "face/$n.gif"
done

# One button strip: the glyph drawn on the four state backgrounds.
strip() {  # name, draw commands
  local frames=()
  local k=0
  for bg in '#dfe4ee' '#aab6cc' '#c9d3e6' '#dfe4ee'; do
    local glyph="$2"
    [ $k -eq 3 ] && glyph=$(echo "$2" | sed 's/#[0-9a-fA-F]\{6\}/#9a9a9a/g')
    convert -size 18x18 "xc:$bg" -draw "$glyph" "$tmp/f$k.png"
    frames+=("$tmp/f$k.png")
    k=$((k + 1))
  done
  convert "${frames[@]}" +append "button/$1.png"
}
strip ccp_font 'fill #1b3a70 stroke none polygon 3,15 8,3 10,3 15,15 12,15 11,12 7,12 6,15 fill #dfe4ee polygon 8,9 9,5 10,9'
strip ccp_sound 'fill #1b3a70 stroke none polygon 3,7 6,7 10,3 10,15 6,11 3,11 stroke #1b3a70 stroke-width 1 fill none arc 9,5 15,13 -60,60'
strip ccp_save 'fill #2f5fb3 stroke #1b3a70 stroke-width 1 rectangle 3,3 15,15 fill white stroke none rectangle 5,4 13,8 fill #1b3a70 rectangle 6,11 12,15'
strip ccp_face 'fill #f6d06a stroke #8a6412 stroke-width 1 circle 9,9 9,2 fill #333333 stroke none circle 7,7 7,6 circle 11,7 11,6 stroke #333333 fill none arc 5,8 13,13 20,160'
