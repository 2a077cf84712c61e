#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/*.png) of the real program under
# Xvfb and openbox: a few notes from a notes file written here, the two
# pop-up menus and the palettes. Run it again whenever the look changes.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/setup.sh"
velko_build "$here/build" velko
out="$here/docs"
mkdir -p "$out"

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- a notes file, field by field (little-endian, as velko.not holds it)
bytes() { local b=""; for v in "$@"; do b+="$(printf '\\x%02x' $((v & 255)))"; done; printf "$b"; }
le16() { bytes "$1" $(($1 >> 8)); }
le32() { bytes "$1" $(($1 >> 8)) $(($1 >> 16)) $(($1 >> 24)); }
# block X Y CX CY TITLEBARHIDDEN BACKGROUND FOREGROUND FONT: PM's y counts from the bottom.
block() {
  le32 "$1"; le32 "$2"; le32 "$3"; le32 "$4"; le32 0          # position, not minimized
  le16 "$1"; le16 "$2"; le16 "$3"; le16 "$4"                  # restore rectangle
  le32 "$5"; le32 0; le32 0; le32 1; le32 0; le32 0; le32 0   # title bar, scroll bars, wrap, auto-hide, -, task list
  le32 "$6"; le32 "$7"; le16 "${#8}"; printf "%s" "$8"
}
# note NUMBER TEXT BLOCK-ARGS...
note() {
  local n="$1" text="$2"; shift 2
  le16 "$n"; block "$@"; le32 "${#text}"; printf "%s" "$text"
}
{
  printf 'Velko notes file\r\n\x1a'
  block 0 0 100 100 1 $((0xFFFFDD)) 0 ""
  note 1 $'Shopping\nbread, milk, apples\ncoffee beans' 330 400 230 150 1 $((0xFFFFDD)) 0 "11.Sans Serif"
  note 2 $'Call the dentist\nTuesday before noon' 600 430 250 130 0 $((0xD0E0FF)) $((0x000080)) "11.Sans Serif"
  note 3 $'Ideas\n- a garden bench\n- learn the cello' 380 170 260 160 0 $((0xD8F8D0)) $((0x004000)) "11.Monospace"
} >"$work/velko.not"

# --- an X server, a window manager and Velko
# The server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots: no X server could be started" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_CONFIG_HOME="$work/config"   # the palettes as they come, not as you changed them
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
(cd "$work" && exec "$here/build/velko") >/dev/null 2>&1 &
pids+=($!)
velko_pid=$!

wait_for() {   # wait_for NAME: the id of the newest window of that name
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --name "$1" 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "screenshots: no window '$1'" >&2
  return 1
}
shot() {       # shot FILE X Y W H: that part of the screen
  sleep 0.7
  scrot -o -a "$2,$3,$4,$5" "$out/$1"
  echo "docs/$1"
}

main="$(wait_for '^Velko$')"
xdotool windowsize "$main" 230 280 windowmove "$main" 60 90
sleep 0.5

# The main window and three notes.
shot overview.png 40 60 840 580

# A note's pop-up menu: button 2 on its text.
xdotool mousemove 720 270 click 3
shot note-menu.png 560 130 440 350
xdotool key Escape; sleep 0.3; xdotool keyup Escape

# The main window's pop-up menu, from the keyboard.
xdotool mousemove 170 250 click 1
xdotool key shift+F10; xdotool keyup shift F10
shot main-menu.png 40 60 520 440
xdotool key Escape; sleep 0.3; xdotool keyup Escape

# The palettes, from the main window's system menu (its top-left button).
xdotool mousemove 70 100 click 1
shot system-menu.png 40 60 520 440
xdotool mousemove 140 262 click 1
colour="$(wait_for '^Colour palette$')"
xdotool windowmove "$colour" 40 430
xdotool mousemove 70 100 click 1; sleep 0.5
xdotool mousemove 140 284 click 1
fonts="$(wait_for '^Font palette$')"
xdotool windowmove "$fonts" 700 330
sleep 0.7

# drag FROM-X FROM-Y TO-X TO-Y [KEY]: a drag with the left button, KEY held.
drag() {
  [ -n "${5:-}" ] && xdotool keydown "$5"
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.2; xdotool mousemove $(($1 + 12)) $(($2 + 12)); sleep 0.2
  xdotool mousemove $(($3 - 10)) $(($4 - 10)); sleep 0.2
  xdotool mousemove "$3" "$4"; sleep 0.3
  xdotool mouseup 1
  [ -n "${5:-}" ] && xdotool keyup "$5"
  sleep 0.4
}
# Where the palettes really are (the swatch grid starts at the top left).
eval "$(xdotool getwindowgeometry --shell "$colour" | sed 's/^/c_/')"
eval "$(xdotool getwindowgeometry --shell "$fonts" | sed 's/^/f_/')"
swatch() { echo $((c_X + 23 + ($1 % 8) * 29)) $((c_Y + 8 + ($1 / 8) * 29)); }
drag $(swatch 3) 445 290                  # pink paper for "Shopping"
drag $(swatch 14) 510 520 ctrl            # dark red writing for "Ideas"
drag $((f_X + 60)) $((f_Y + 102)) 445 290 # "12.Serif" for "Shopping"
drag $(swatch 6) 150 250                  # pale blue for the list
shot palettes.png 30 60 990 700

kill -TERM "$velko_pid"
wait "$velko_pid" || true
# What the drops left in the notes file, as a check that they took.
od -An -tx1 -v "$work/velko.not" | tr -d '\n' | grep -q "d0 d0 ff 00" \
  || echo "screenshots: the pink dropped on a note was not saved" >&2
