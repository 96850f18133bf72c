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

# The participant list's state icons: one strip of 18 squares of 16x16 in the
# list's icon order (host, co-host, participant, audio on, video on, request to
# speak, speaker, speaking disabled, speaking enabled, presenter, unused, video
# disabled, audio disabled, video stopped, audio muted, telephone, boss, blank).
person() {  # file, colour
  convert -size 16x16 xc:none -fill "$2" -draw 'circle 8,5 8,2' -draw 'roundrectangle 3,9 12,15 3,3' "$1"
}
mic() {  # file, colour, struck
  convert -size 16x16 xc:none -fill "$2" -draw 'roundrectangle 6,1 10,10 2,2' \
    -fill none -stroke "$2" -strokewidth 1 -draw 'arc 4,4 12,12 0,180 line 8,12 8,15' "$1"
  if [ "$3" = 1 ]; then convert "$1" -stroke '#d02020' -strokewidth 2 -draw 'line 2,14 14,2' "$1"; fi
}
camera() {  # file, colour, struck
  convert -size 16x16 xc:none -fill "$2" -draw 'roundrectangle 1,4 10,12 1,1 polygon 10,8 15,4 15,12' "$1"
  if [ "$3" = 1 ]; then convert "$1" -stroke '#d02020' -strokewidth 2 -draw 'line 2,14 14,2' "$1"; fi
}
person "$tmp/p00.png" '#c03030'
person "$tmp/p01.png" '#e08020'
person "$tmp/p02.png" '#3060c0'
mic "$tmp/p03.png" '#208020' 0
camera "$tmp/p04.png" '#208020' 0
convert -size 16x16 xc:none -fill '#e0a020' -draw 'roundrectangle 5,1 11,10 2,2 rectangle 3,9 12,15' "$tmp/p05.png"
convert -size 16x16 xc:none -fill '#2070d0' -draw 'polygon 2,6 6,6 11,2 11,14 6,10 2,10' "$tmp/p06.png"
mic "$tmp/p07.png" '#808080' 1
mic "$tmp/p08.png" '#2070d0' 0
convert -size 16x16 xc:none -fill '#8040b0' -draw 'rectangle 1,2 14,10' -fill white -draw 'rectangle 3,4 12,8' \
  -fill '#8040b0' -draw 'line 8,10 8,14 line 4,15 12,15' "$tmp/p09.png"
convert -size 16x16 xc:none "$tmp/p10.png"
camera "$tmp/p11.png" '#808080' 1
mic "$tmp/p12.png" '#808080' 1
camera "$tmp/p13.png" '#a0a0a0' 0
mic "$tmp/p14.png" '#a0a0a0' 0
convert -size 16x16 xc:none -fill '#404040' -draw 'roundrectangle 1,3 15,7 2,2 rectangle 5,7 11,14' "$tmp/p15.png"
convert -size 16x16 xc:none -fill '#d0a000' -draw 'polygon 1,13 1,4 5,8 8,2 11,8 15,4 15,13' "$tmp/p16.png"
convert -size 16x16 xc:none "$tmp/p17.png"
convert "$tmp"/p[01][0-9].png +append +repage -depth 8 -define png:color-type=6 icon/plist.png

# The search box's magnifier and the counters' pictures beside it.
convert -size 16x16 xc:none -fill none -stroke '#505050' -strokewidth 2 -draw 'circle 6,6 6,2' \
  -draw 'line 9,9 14,14' -depth 8 -define png:color-type=6 icon/searchcb.png
convert -size 16x16 xc:none -fill '#3060c0' -draw 'circle 5,5 5,2 circle 11,5 11,2' \
  -draw 'roundrectangle 1,8 9,15 2,2 roundrectangle 7,8 15,15 2,2' -depth 8 -define png:color-type=6 icon/allcount.png
convert -size 16x16 xc:none -fill '#e0a020' -draw 'roundrectangle 5,1 11,10 2,2 rectangle 3,9 12,15' \
  -depth 8 -define png:color-type=6 icon/handcount.png

# The participant toolbar: ten 24x24 images per strip, the normal images of
# request to speak, request to present, (unused), call attention and change of
# mode, then their disabled images; upx_tb2 is the checked look.
mkdir -p toolbar
tool() {  # file, background, glyph colour, glyph
  convert -size 24x24 xc:"$2" -fill "$3" -stroke none -draw "$4" "$1"
}
glyphs=('roundrectangle 9,3 15,14 3,3 rectangle 7,13 16,21'
        'rectangle 3,4 20,15 line 12,15 12,20 line 7,21 17,21'
        'circle 12,12 12,5'
        'polygon 12,2 21,20 3,20'
        'rectangle 3,3 10,10 rectangle 13,3 20,10 rectangle 3,13 10,20 rectangle 13,13 20,20')
for strip in 1 2; do
  if [ "$strip" = 1 ]; then back='#f0f0f0'; normal='#3060c0'; else back='#ffd070'; normal='#c04000'; fi
  files=()
  for n in 0 1 2 3 4; do
    tool "$tmp/t${strip}_$n.png" "$back" "$normal" "${glyphs[$n]}"
    files+=("$tmp/t${strip}_$n.png")
  done
  for n in 0 1 2 3 4; do
    tool "$tmp/t${strip}_d$n.png" "$back" '#b0b0b0' "${glyphs[$n]}"
    files+=("$tmp/t${strip}_d$n.png")
  done
  convert "${files[@]}" +append +repage -depth 8 -define png:color-type=6 "toolbar/upx_tb$strip.png"
done

# The preview window's buttons: strips of four 20x20 frames (normal, pressed,
# hover, disabled) of a speaker, a microphone, a camera and a gear.
lw_button() {  # output, drawing of the symbol
  local name
  for state in normal pressed hover disabled; do
    case $state in
      normal) bg=none; fg='#404040' ;;
      pressed) bg='#b0b0b0'; fg='#b02020' ;;
      hover) bg='#dddddd'; fg='#2f5fb3' ;;
      disabled) bg=none; fg='#bbbbbb' ;;
    esac
    convert -size 20x20 xc:"$bg" -fill "$fg" -stroke "$fg" -strokewidth 1 -draw "$2" "$tmp/lw_$state.png"
  done
  convert "$tmp/lw_normal.png" "$tmp/lw_pressed.png" "$tmp/lw_hover.png" "$tmp/lw_disabled.png" +append +repage \
    -depth 8 -define png:color-type=6 "$1"
}
mkdir -p slider
lw_button button/lw_mute.png 'polygon 3,8 7,8 12,3 12,17 7,12 3,12 fill none arc 11,6 17,14 -60,60'
lw_button button/lw_micmute.png 'roundrectangle 8,2 12,12 2,2 fill none arc 5,6 15,15 0,180 line 10,15 10,18'
lw_button button/lw_video.png 'roundrectangle 2,6 13,14 1,1 polygon 13,10 18,6 18,14'
lw_button button/lw_setting.png 'fill none stroke-width 3 circle 10,10 10,5 stroke-width 2 line 10,1 10,4 line 10,16 10,19 line 1,10 4,10 line 16,10 19,10'

# The volume slider: a thumb strip of four 8x14 frames and a track strip of four
# 6x6 frames (left end, right end, the part right of the thumb, the part left of it).
for state in normal pressed hover disabled; do
  case $state in
    normal) c='#6a6a6a' ;; pressed) c='#2f5fb3' ;; hover) c='#4a7fd3' ;; disabled) c='#c0c0c0' ;;
  esac
  convert -size 8x14 xc:none -fill "$c" -draw 'roundrectangle 0,0 7,13 2,2' "$tmp/thumb_$state.png"
done
convert "$tmp/thumb_normal.png" "$tmp/thumb_pressed.png" "$tmp/thumb_hover.png" "$tmp/thumb_disabled.png" \
  +append +repage -depth 8 -define png:color-type=6 slider/thumb.png
convert -size 6x6 xc:none -fill '#909090' -draw 'roundrectangle 0,1 8,4 1,1' "$tmp/track_left.png"
convert -size 6x6 xc:none -fill '#909090' -draw 'roundrectangle -3,1 5,4 1,1' "$tmp/track_right.png"
convert -size 6x6 xc:none -fill '#c8c8c8' -draw 'rectangle 0,2 5,3' "$tmp/track_after.png"
convert -size 6x6 xc:none -fill '#2f5fb3' -draw 'rectangle 0,1 5,4' "$tmp/track_before.png"
convert "$tmp/track_left.png" "$tmp/track_right.png" "$tmp/track_after.png" "$tmp/track_before.png" \
  +append +repage -depth 8 -define png:color-type=6 slider/track.png

# The room's status bar: strips of four 22x22 frames (normal, pressed, hover,
# disabled) for the layout button (four panes), the session log (a page of
# lines) and the preview (a camera); every glyph covers the pixel (6,6), whose
# colour tells the frames apart.
csb_button() {  # output, drawing of the symbol
  for state in normal pressed hover disabled; do
    case $state in
      normal) bg=none; fg='#404040' ;;
      pressed) bg='#b0b0b0'; fg='#b02020' ;;
      hover) bg='#dddddd'; fg='#2f5fb3' ;;
      disabled) bg=none; fg='#bbbbbb' ;;
    esac
    convert -size 22x22 xc:"$bg" -fill "$fg" -stroke none -draw "$2" "$tmp/csb_$state.png"
  done
  convert "$tmp/csb_normal.png" "$tmp/csb_pressed.png" "$tmp/csb_hover.png" "$tmp/csb_disabled.png" +append +repage \
    -depth 8 -define png:color-type=6 "$1"
}
csb_button button/csb_viewsel.png 'rectangle 3,3 9,9 rectangle 12,3 18,9 rectangle 3,12 9,18 rectangle 12,12 18,18'
csb_button button/csb_session.png 'rectangle 3,3 18,18 fill white rectangle 9,6 16,7 rectangle 5,10 16,11 rectangle 5,14 16,15'
csb_button button/csb_preview.png 'roundrectangle 2,5 14,16 2,2 polygon 14,10 19,6 19,15'

# The recording indicator: eight 22x22 frames on white, which the bar takes
# for transparent: idle, recording (two), paused (two), complete, complete
# pressed, complete hovered. The centre pixel (11,11) tells every frame apart.
record_frame() {  # output, colour, extra drawing
  convert -size 22x22 xc:white -fill "$2" -stroke none -draw 'circle 11,11 11,2' \
    -fill white -stroke white -strokewidth 2 -draw "$3" "$1"
}
record_frame "$tmp/rec0.png" '#909090' 'point 0,0'
record_frame "$tmp/rec1.png" '#e02020' 'point 0,0'
record_frame "$tmp/rec2.png" '#801010' 'point 0,0'
record_frame "$tmp/rec3.png" '#f0a000' 'rectangle 6,6 7,16 rectangle 15,6 16,16'
record_frame "$tmp/rec4.png" '#906000' 'rectangle 6,6 7,16 rectangle 15,6 16,16'
record_frame "$tmp/rec5.png" '#20a040' 'line 6,13 9,16 line 9,16 16,9'
record_frame "$tmp/rec6.png" '#106020' 'line 6,13 9,16 line 9,16 16,9'
record_frame "$tmp/rec7.png" '#40d070' 'line 6,13 9,16 line 9,16 16,9'
convert "$tmp"/rec[0-7].png +append +repage -depth 8 -define png:color-type=2 button/csb_record.png

# The layout popup's icons: one strip of 14 pictures of 64x48 in layout order
# (normal, lecture, 4 video + slide, slide, 2 video + slide, 1, 2, 4, 9, 16
# and 25 video, 1 + 5, 1 + N, 3 video + slide), drawn as the layouts place
# their video windows (dark), side panel (grey) and data area (white).
layout_icon() {  # file, rectangles "x0,y0 x1,y1 colour" ...
  local file=$1 draw="" rect IFS=" "
  shift
  for rect in "$@"; do
    set -- $rect
    draw="$draw fill \"$3\" rectangle $1 $2"
  done
  convert -size 64x48 xc:'#dce8f8' -stroke '#6a7f9f' -strokewidth 1 -draw "$draw" "$file"
}
grid() {  # columns, rows, left, top, right, bottom: the rectangles of a video grid
  local c=$1 r=$2 x0=$3 y0=$4 x1=$5 y1=$6 i j out=''
  for ((j = 0; j < r; j++)); do
    for ((i = 0; i < c; i++)); do
      out="$out|$((x0 + i * (x1 - x0) / c)),$((y0 + j * (y1 - y0) / r)) $((x0 + (i + 1) * (x1 - x0) / c - 1)),$((y0 + (j + 1) * (y1 - y0) / r - 1)) #2a3550"
    done
  done
  echo "${out#|}"
}
icon() {  # index, rectangles separated by |
  local IFS='|'
  # shellcheck disable=SC2086
  layout_icon "$tmp/layout$1.png" $2
}
V='#2a3550' S='#b8c0cc' D='#ffffff'
icon 00 "$(grid 5 1 2 2 61 14)|2,16 13,45 $S|15,16 61,45 $D"
icon 01 "2,2 22,18 $V|2,20 22,45 $S|24,2 61,45 $D"
icon 02 "$(grid 1 4 2 2 16 45)|18,2 61,45 $D"
icon 03 "2,2 14,45 $S|16,2 61,45 $D"
icon 04 "$(grid 1 2 2 2 20 45)|22,2 61,45 $D"
icon 05 "2,2 14,45 $S|16,2 61,45 $V"
icon 06 "$(grid 2 1 2 2 61 30)|2,32 61,45 $S"
icon 07 "2,2 14,45 $S|$(grid 2 2 16 2 61 45)"
icon 08 "2,2 14,45 $S|$(grid 3 3 16 2 61 45)"
icon 09 "2,2 14,45 $S|$(grid 4 4 16 2 61 45)"
icon 10 "2,2 14,45 $S|$(grid 5 5 16 2 61 45)"
icon 11 "2,2 61,45 $V|$(grid 5 1 4 34 59 44)"
icon 12 "2,2 61,45 $V|$(grid 8 1 4 36 59 44)"
icon 13 "$(grid 1 3 2 2 18 45)|20,2 61,45 $D"
convert "$tmp"/layout[01][0-9].png +append +repage -depth 8 -define png:color-type=6 icon/viewsel.png

# The video windows' title buttons: strips of four 16x16 frames (normal,
# pressed, hover, disabled) of a speaker, a camera and a pin.
vw_strip() {  # output, ImageMagick drawing of the sign
  local name
  for name in normal pressed hover disabled; do
    case $name in
      normal) back=none sign='#e8e8e8' ;;
      pressed) back='#6a7a96' sign='#ffffff' ;;
      hover) back='#4a5a76' sign='#ffffff' ;;
      disabled) back=none sign='#707070' ;;
    esac
    convert -size 16x16 xc:"$back" -fill "$sign" -stroke "$sign" -strokewidth 1 -draw "$2" "$tmp/vw_$name.png"
  done
  convert "$tmp/vw_normal.png" "$tmp/vw_pressed.png" "$tmp/vw_hover.png" "$tmp/vw_disabled.png" +append +repage \
    -depth 8 -define png:color-type=6 "$1"
}
vw_strip button/vw_btn01.png 'polygon 3,6 6,6 10,3 10,12 6,9 3,9 fill none line 12,5 13,7 line 13,8 12,10'
vw_strip button/vw_btn02.png 'rectangle 2,5 10,11 polygon 11,7 14,5 14,11 11,9'
vw_strip button/pin.png 'circle 8,5 8,2 line 8,8 8,14 line 5,8 11,8'

# The empty video cell: a dark slate with a faint camera in the middle.
convert -size 160x120 xc:'#2a3550' -fill '#3a4868' -draw 'rectangle 56,44 96,76 polygon 98,52 112,44 112,76 98,68' \
  -depth 8 -define png:color-type=6 logo/blank.png

# The password check marks: one strip of two 20x20 images, the accepted
# mark (a green tick) and the refused mark (a red cross).
convert -size 20x20 xc:none -fill '#2e9e3e' -draw 'circle 10,10 10,1' \
  -stroke white -strokewidth 2 -fill none -draw 'polyline 5,10 9,14 15,6' "$tmp/pw_ok.png"
convert -size 20x20 xc:none -fill '#d03030' -draw 'circle 10,10 10,1' \
  -stroke white -strokewidth 2 -draw 'line 6,6 14,14 line 14,6 6,14' "$tmp/pw_bad.png"
convert "$tmp/pw_ok.png" "$tmp/pw_bad.png" +append +repage -depth 8 -define png:color-type=6 icon/pw_check_icons.png
