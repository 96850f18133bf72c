#!/usr/bin/env bash
# Draws the player's skin pictures with ImageMagick: the toolbar's button strips (four
# 22 x 22 frames: normal and focused, pressed, hover, disabled), the slider thumbs and
# the track's fill and background. The PNG files it writes are kept in the repository;
# run it again only to change a picture. The program has built-in pictures of the same
# names and sizes for a skin folder that lacks one.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# strip NAME SYMBOL: SYMBOL holds -draw commands in the frame's own 22 x 22 space,
# drawn in the colour "C".
strip() {
  local frames=() i plate colour
  local plates=("#303030" "#181818" "#505050" "#303030")
  local colours=("#cccccc" "#ffffff" "#ffffff" "#606060")
  for i in 0 1 2 3; do
    plate=${plates[$i]}
    colour=${colours[$i]}
    convert -size 22x22 xc:none -fill "$plate" -draw 'roundrectangle 1,1 20,20 3,3' \
      -fill "$colour" -stroke none -draw "${2//C/$colour}" "$tmp/$1-$i.png"
    frames+=("$tmp/$1-$i.png")
  done
  convert "${frames[@]}" +append "$1"
}

strip btn_preview_play.png 'polygon 8,5 16,11 8,17'
strip btn_preview_pause.png 'rectangle 7,5 9,16 rectangle 13,5 15,16'
strip btn_preview_stop.png 'rectangle 6,6 15,15'
strip btn_previewbar_previous.png 'rectangle 5,6 6,16 polygon 16,6 8,11 16,16'
strip btn_previewbar_next.png 'rectangle 15,6 16,16 polygon 5,6 13,11 5,16'
strip btn_preview_mute.png 'rectangle 4,9 7,13 polygon 8,9 12,5 12,17 8,13 fill none stroke C arc 10,7 16,15 -60,60 arc 10,4 20,18 -60,60'
strip btn_preview_unmute.png 'rectangle 4,9 7,13 polygon 8,9 12,5 12,17 8,13 stroke C stroke-width 2 line 14,8 19,14 line 19,8 14,14'

thumb() {  # name, width, edge colour, middle colour
  convert -size "$2x7" xc:none -fill "$3" -draw "roundrectangle 0,0 $(($2 - 1)),6 1,1" \
    -fill "$4" -draw "rectangle 1,2 $(($2 - 2)),4" "$1"
}
thumb sliderblock_t.png 21 "#969696" "#ebebeb"
thumb sliderblock_t_p.png 21 "#3c78c8" "#aad2fa"
thumb sliderblock_volume_t.png 10 "#969696" "#ebebeb"

band() {  # name, width, top colour, bottom colour
  convert -size "$2x5" xc:"$4" -fill "$3" -draw "rectangle 0,0 $(($2 - 1)),1" "$1"
}
band sliderline.png 475 "#5aaaf0" "#2878c8"
band sliderlineback.png 473 "#464646" "#6e6e6e"
