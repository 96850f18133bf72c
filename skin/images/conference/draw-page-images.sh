#!/usr/bin/env bash
# Draws the pictures of the data area's full-screen pages with ImageMagick: the
# floating toolbars' strips, the empty picture of the render windows and the
# screen-share tip window's icons. The files it writes are kept in the
# repository; run it again only to change a picture.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p toolbar icon logo

# Every toolbar cell is 24x24 on the toolbar's background, which the pages read
# from the strip's pixel (0, 0).
back='#3a4450'
glyph() {  # file, kind, colour
  local f=$1 kind=$2 c=$3 draw
  case $kind in
    full) draw="fill none stroke $c stroke-width 2 rectangle 3,5 20,18 line 6,8 10,8 line 6,8 6,11 line 17,15 13,15 line 17,15 17,12" ;;
    win) draw="fill none stroke $c stroke-width 2 rectangle 7,8 16,15" ;;
    ctrl) draw="fill $c stroke none polygon 7,4 7,19 11,15 14,21 16,20 13,14 18,14" ;;
    play) draw="fill $c stroke none polygon 7,4 19,12 7,20" ;;
    pause) draw="fill $c stroke none rectangle 6,5 10,19 rectangle 14,5 18,19" ;;
    stop) draw="fill $c stroke none rectangle 6,6 18,18" ;;
    open) draw="fill $c stroke none polygon 3,7 9,7 11,9 21,9 21,19 3,19" ;;
    video) draw="fill $c stroke none roundrectangle 2,7 15,17 2,2 polygon 15,12 22,7 22,17" ;;
    audio) draw="fill $c stroke none roundrectangle 9,3 15,14 3,3 fill none stroke $c stroke-width 2 arc 6,7 18,17 0,180 line 12,17 12,21" ;;
    speaker) draw="fill $c stroke none polygon 3,9 8,9 14,4 14,20 8,15 3,15 fill none stroke $c stroke-width 2 arc 12,7 20,17 -60,60" ;;
    blank) draw="fill none stroke none point 0,0" ;;
  esac
  convert -size 24x24 xc:"$back" -draw "$draw" "$f"
}
struck() {  # file: a red stroke across the cell
  convert "$1" -stroke '#e04040' -strokewidth 2 -draw 'line 3,21 21,3' "$1"
}
on='#f2f2f2'
off='#8a8f96'
device='#a8d4ff'
strip() {  # output, cells...
  local out=$1; shift
  local files=() n=0 item kind colour strike
  for item in "$@"; do
    IFS=: read -r kind colour strike <<<"$item"
    glyph "$tmp/c$n.png" "$kind" "$colour"
    if [ "${strike:-}" = x ]; then struck "$tmp/c$n.png"; fi
    files+=("$tmp/c$n.png")
    n=$((n + 1))
  done
  convert "${files[@]}" +append +repage -depth 8 -define png:color-type=2 "$out"
}

# The slide page: full screen, window, then both disabled.
strip toolbar/slide_tb.png "full:$on" "win:$on" "full:$off" "win:$off"
# The screen-share page: full screen, fit to window, window, request control;
# then the same disabled.
strip toolbar/ssp_tb.png "full:$on" "win:$on" "win:$on" "ctrl:$on" "full:$off" "win:$off" "win:$off" "ctrl:$off"
# The second-video page: full, window, play, pause, stop, open, video and audio
# sending of a file (on, off), of a device (on, off), sound and muted; then the
# disabled looks of full, window, play, pause, stop, open, video, audio,
# device video, device audio and sound.
strip toolbar/2vp_tb.png "full:$on" "win:$on" "play:$on" "pause:$on" "stop:$on" "open:$on" \
  "video:$on" "video:$on:x" "audio:$on" "audio:$on:x" "video:$device" "video:$device:x" "audio:$device" \
  "audio:$device:x" "speaker:$on" "speaker:$on:x" \
  "full:$off" "win:$off" "play:$off" "pause:$off" "stop:$off" "open:$off" "video:$off" "audio:$off" \
  "video:$off" "audio:$off" "speaker:$off"

# The render windows' empty picture: a screen with a play mark on grey.
convert -size 160x120 xc:'#808080' -fill '#6c6c6c' -stroke '#a0a0a0' -strokewidth 3 \
  -draw 'roundrectangle 30,22 130,92 6,6' -stroke none -fill '#b8b8b8' -draw 'polygon 70,40 98,57 70,74' \
  -fill '#a0a0a0' -draw 'rectangle 70,96 90,102 rectangle 55,102 105,106' \
  -depth 8 -define png:color-type=2 logo/blank2.png

# The tip window's user icons, 16x16: control held, (unused), a participant,
# (unused).
convert -size 16x16 xc:none -fill '#2f8f3f' -draw 'polygon 4,1 4,14 7,11 9,15 11,14 9,10 13,10' "$tmp/u0.png"
convert -size 16x16 xc:none "$tmp/u1.png"
convert -size 16x16 xc:none -fill '#3060c0' -draw 'circle 8,5 8,2' -draw 'roundrectangle 3,9 12,15 3,3' "$tmp/u2.png"
convert -size 16x16 xc:none "$tmp/u3.png"
convert "$tmp/u0.png" "$tmp/u1.png" "$tmp/u2.png" "$tmp/u3.png" +append +repage \
  -depth 8 -define png:color-type=6 icon/scrshare_other.png

# The request animation: a hand going up and down, 16x16.
frames=()
for lift in 0 2 4 2; do
  y=$((6 - lift))
  convert -size 16x16 xc:white -fill '#e0a020' \
    -draw "roundrectangle 5,$y 11,$((y + 8)) 2,2 rectangle 3,$((y + 7)) 12,15" "$tmp/h$lift-$y.png"
  frames+=("$tmp/h$lift-$y.png")
done
convert -delay 15 -loop 0 "${frames[@]}" icon/scrshare_req.gif
