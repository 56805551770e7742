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
#   tools/screenshot.sh --cards [folder]  each module kind's card open in the ENGINE page's channel editor, with a
#                                         sine playing through a JACK server of its own (dummy driver, 48 kHz):
#                                         card-<kind>.png, one program start per kind (reverb is the room model,
#                                         reverb-plain the plain one, from a factory preset); KOLVARAY_CARDS="comp
#                                         gate" takes only those kinds
#
# --all, --engine and --cards play the window as a user would, with the pointer (xdotool): a drag of the eye 138 px up or down
# turns it to +60 or -60 (230 px make the full turn), a click on the preset name opens the menu.
#
# KOLVARAY_BUILD_DIR picks another build folder. Needs Xvfb, xwininfo, ImageMagick's import and, for --all,
# xdotool and, for --cards, jackd2's jackd, jack_simple_client and jack_connect (setup.sh installs them).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KOLVARAY_BUILD_DIR:-$root/build}"
program="$build_dir/targets/KolvaRay_artefacts/Release/Standalone/Kolva Ray"

mode=single
kind=""
if [ "${1:-}" = "--all" ] || [ "${1:-}" = "--engine" ] || [ "${1:-}" = "--cards" ]; then
    mode="${1#--}"
    shift
    output="${1:-$build_dir/screenshots}"
elif [ "${1:-}" = "--card" ]; then
    # One kind's card into one file, on the display and JACK server --cards has started.
    mode=card
    kind="$2"
    output="$3"
else
    output="${1:-$build_dir/screenshots/standalone.png}"
fi

if [ "${KOLVARAY_SCREENSHOT_DISPLAY:-}" != 1 ]; then
    [ "$mode" != card ] || { echo "screenshot: --card runs inside --cards; use --cards" >&2; exit 2; }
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

if [ "$mode" = cards ]; then
    for tool in jackd jack_simple_client jack_connect; do
        command -v "$tool" > /dev/null || { echo "screenshot: --cards needs $tool (jackd2)" >&2; exit 1; }
    done
    # A JACK server of our own, on a dummy driver, and a client playing a sine into the program's inputs.
    # One name for every run: JACK keeps a short list of server names, and a name per run would fill it.
    export JACK_DEFAULT_SERVER="kolvaray-shots"
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 > /dev/null 2>&1 &
    jack_pid=$!
    # Clients wait for this server rather than start one of their own.
    export JACK_NO_START_SERVER=1
    up=0
    for _ in $(seq 1 50); do
        jack_lsp > /dev/null 2>&1 && { up=1; break; }
        sleep 0.1
    done
    [ "$up" = 1 ] || { echo "screenshot: the JACK server did not start" >&2; kill "$jack_pid"; exit 1; }
    jack_simple_client kolvaray-sine > /dev/null 2>&1 &
    sine_pid=$!
    trap 'kill "$sine_pid" 2> /dev/null || true; kill "$jack_pid" 2> /dev/null && wait "$jack_pid" || true' EXIT
    status=0
    for k in ${KOLVARAY_CARDS:-amp clip distort comp gate limiter ott transient eq filter phaser delay reverb reverb-plain spreader width utility}; do
        bash "$0" --card "$k" "$output/card-$k.png" || status=1
    done
    exit "$status"
fi

home="$(mktemp -d)"
log="$home/program.log"
pid=""

if [ "$mode" = card ]; then
    # The program opens the JACK server's ports with its input live.
    mkdir -p "$home/.config"
    cat > "$home/.config/Kolva Ray.settings" << 'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS
fi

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
measure_window() {
    read -r wx wy ww wh < <(xwininfo -id "$window" | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
    ex=$((wx + (ww - 1000) / 2))
    ey=$((wy + wh - 4 - 620))
}
measure_window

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

if [ "$mode" = card ]; then
    # The add menu's type-ahead: a letter moves to the next kind whose name starts with it, in menu order
    # (AMP CLIP DISTORT, COMP GATE LIMITER OTT TRANSIENT, EQ FILTER PHASER, DELAY REVERB SPREADER WIDTH, UTILITY).
    case "$kind" in
        amp) keys=(a) ;; clip) keys=(c) ;; distort) keys=(d) ;; comp) keys=(c c) ;; gate) keys=(g) ;;
        limiter) keys=(l) ;; ott) keys=(o) ;; transient) keys=(t) ;; eq) keys=(e) ;; filter) keys=(f) ;;
        phaser) keys=(p) ;; delay) keys=(d d) ;; reverb) keys=(r) ;; spreader) keys=(s) ;; width) keys=(w) ;;
        utility) keys=(u) ;;
        reverb-plain) keys=() ;;
        *) echo "screenshot: no module kind \"$kind\"" >&2; exit 2 ;;
    esac
    for _ in $(seq 1 50); do
        jack_connect kolvaray-sine:output1 JUCEJack:in_1 2> /dev/null \
            && jack_connect kolvaray-sine:output2 JUCEJack:in_2 2> /dev/null && break
        sleep 0.1
    done
    sleep 1
    # Opening the audio device can resize the window after it maps (the muted-input notice goes).
    measure_window
    if [ "$kind" = reverb-plain ]; then
        # A REVERB added by hand runs the room model; the factory presets' REVERBs run the plain one.
        # "Space Into Fuzz" (three presets back from "Default") starts its DESTROY MASTER chain with one.
        for _ in 1 2 3; do
            click_at 421 22 # the preset bar's previous arrow
        done
        sleep 1
        click_at 527 592 # the page switch: ENGINE
        click_at 64 494  # the MASTER row's first tile opens the channel on it
    else
        drag_eye 138
        click_at 527 592 # the page switch: ENGINE
        # shellcheck disable=SC2046
        xdotool mousemove $(at 938 494) click 1 # the MASTER row's empty place opens the add menu
        sleep 0.5
        xdotool key "${keys[@]}" Return # the kind, which then opens in the channel editor
    fi
    xdotool mousemove $((wx + ww - 2)) $((wy + wh + 40))
    sleep 1.5 # the card's meters and plots fill from the playing sine
    mkdir -p "$(dirname "$output")"
    shoot "$window" "$output"
    exit 0
fi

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
