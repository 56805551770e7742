#!/usr/bin/env bash
# Starts the standalone program on a virtual display of its own, waits until its window shows something,
# writes PNGs of it and ends the program.
#
#   tools/screenshot.sh [output.png]      the window as it opens; default: build/screenshots/standalone.png
#   tools/screenshot.sh --all [folder]    the EYE page with the eye at 0, -60 and +60, then the open preset
#                                         menu: eye-0.png, eye-minus-60.png, eye-plus-60.png, preset-menu.png
#                                         in the folder (default build/screenshots)
#   tools/screenshot.sh --engine [folder] the ENGINE page with the eye at -60: SINGLE with a DISTORT on the
#                                         MASTER, MULTI with three bands drawn, a band's channel open, the dial
#                                         panel: engine-single.png, engine-multi.png, engine-channel.png,
#                                         engine-dial.png
#
# --all and --engine play the window as a user would, with the pointer (xdotool): a drag of the eye 138 px up or down
# turns it to +60 or -60 (230 px make the full turn), a click on the preset name opens the menu.
#
# KOLVARAY_BUILD_DIR picks another build folder. Needs Xvfb, xwininfo, ImageMagick's import and, for --all,
# xdotool (setup.sh installs them).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KOLVARAY_BUILD_DIR:-$root/build}"
program="$build_dir/targets/KolvaRay_artefacts/Release/Standalone/Kolva Ray"

mode=single
if [ "${1:-}" = "--all" ] || [ "${1:-}" = "--engine" ]; then
    mode="${1#--}"
    shift
    output="${1:-$build_dir/screenshots}"
else
    output="${1:-$build_dir/screenshots/standalone.png}"
fi

if [ "${KOLVARAY_SCREENSHOT_DISPLAY:-}" != 1 ]; then
    [ -x "$program" ] || { echo "screenshot: no standalone program at $program" >&2; exit 1; }
    if [ "$mode" != single ]; then
        command -v xdotool > /dev/null || { echo "screenshot: --$mode needs xdotool" >&2; exit 1; }
        mkdir -p "$output"
        output="$(cd "$output" && pwd)"
        flag=("--$mode")
    else
        mkdir -p "$(dirname "$output")"
        output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
        flag=()
    fi
    # A display of its own: what other programs show cannot end up in the picture.
    KOLVARAY_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" bash \
        "$0" "${flag[@]}" "$output"
fi

home="$(mktemp -d)"
log="$home/program.log"
pid=""

finish() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -INT "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap finish EXIT

# A private home keeps the program from reading or writing the user's settings file and presets.
HOME="$home" "$program" > "$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 150); do
    window="$(xwininfo -root -tree 2>/dev/null | awk '/"Kolva Ray"/ { print $1; exit }')"
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot: the program ended before it showed its window" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.2
done

if [ -z "$window" ]; then
    echo "screenshot: the window never appeared" >&2
    cat "$log" >&2
    exit 1
fi

# Takes a picture of a window (the program's, or the whole screen for "root") until it shows more than a
# single colour: the window maps before it paints.
shoot() {
    local target="$1" file="$2"
    for _ in $(seq 1 50); do
        if import -window "$target" "png:$file" 2>/dev/null \
            && [ "$(identify -format '%k' "$file" 2>/dev/null || echo 0)" -gt 1 ]; then
            echo "screenshot: $file ($(identify -format '%wx%h' "$file"))"
            return 0
        fi
        sleep 0.2
    done
    echo "screenshot: the window stayed blank" >&2
    cat "$log" >&2
    return 1
}

if [ "$mode" = single ]; then
    shoot "$window" "$output"
    exit 0
fi

# The editor sits at the bottom of the window, centred, inside the window's 4 px frame; above it are the
# title bar and, while the input is muted, the standalone's notice.
read -r wx wy ww wh < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
ex=$((wx + (ww - 1000) / 2))
ey=$((wy + wh - 4 - 620))

# Editor coordinates to the screen.
at() { echo "$((ex + $1)) $((ey + $2))"; }

# The eye's centre: the face fills the page from y 44 to 564.
eye_x=500
eye_y=304

drag_eye() {
    local dy="$1" steps=12 i
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$eye_x" "$eye_y") mousedown 1
    for i in $(seq 1 "$steps"); do
        # shellcheck disable=SC2046
        xdotool mousemove $(at "$eye_x" $((eye_y + dy * i / steps)))
        sleep 0.02
    done
    xdotool mouseup 1
    # Out of the way of the picture, then time for the face to ease to its new look.
    xdotool mousemove $((wx + ww - 2)) $((wy + wh + 40))
    sleep 1.5
}

# A click at editor coordinates, then the pointer out of the picture.
click_at() {
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") click 1
    xdotool mousemove $((wx + ww - 2)) $((wy + wh + 40))
    sleep 0.5
}

# A drag at editor coordinates, in steps, as a hand makes it.
drag_at() {
    local x0="$1" y0="$2" x1="$3" y1="$4" steps=10 i
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$x0" "$y0") mousedown 1
    for i in $(seq 1 "$steps"); do
        # shellcheck disable=SC2046
        xdotool mousemove $(at $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps)))
        sleep 0.02
    done
    xdotool mouseup 1
    sleep 0.3
}

if [ "$mode" = engine ]; then
    # The page sits from y 44; its MASTER row, spectrum and top bar are where the page lays them out.
    sleep 1
    drag_eye 138
    click_at 527 592 # the page switch: ENGINE
    # shellcheck disable=SC2046
    xdotool mousemove $(at 938 494) click 1 # the MASTER row's last place, an empty one, opens the add menu
    sleep 0.5
    xdotool key d Return # type-ahead: DISTORT, which then opens in the channel editor
    sleep 0.5
    click_at 933 130 # the channel editor's CLOSE
    shoot "$window" "$output/engine-single.png"

    click_at 216 71 # SINGLE / MULTI: MULTI
    drag_at 90 280 300 280
    drag_at 330 280 560 280
    drag_at 600 280 880 280
    xdotool mousemove $((wx + ww - 2)) $((wy + wh + 40))
    sleep 0.5
    shoot "$window" "$output/engine-multi.png"

    click_at 195 140 # the first band's name tab opens its channel
    shoot "$window" "$output/engine-channel.png"

    click_at 909 84 # EYE MAP: the dial panel over the channel
    shoot "$window" "$output/engine-dial.png"
    exit 0
fi

sleep 1
shoot "$window" "$output/eye-0.png"

drag_eye -138
shoot "$window" "$output/eye-plus-60.png"

# A double-click returns the eye to the clean point; the drag then starts from there.
# shellcheck disable=SC2046
xdotool mousemove $(at "$eye_x" "$eye_y") click --repeat 2 --delay 80 1
sleep 0.5
drag_eye 138
shoot "$window" "$output/eye-minus-60.png"

# The preset name in the header bar (410, 9, 404, 26) opens the library menu, a window of its own.
# shellcheck disable=SC2046
xdotool mousemove $(at 600 22) click 1
sleep 1
shoot root "$output/preset-menu.png"
