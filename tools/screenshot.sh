#!/usr/bin/env bash
# Starts the standalone program on a virtual display of its own, waits until its window shows something,
# writes a PNG of the window and ends the program.
#
#   tools/screenshot.sh [output.png]      default: build/screenshots/standalone.png
#
# KOLVARAY_BUILD_DIR picks another build folder. Needs Xvfb, xwininfo and ImageMagick's import (setup.sh
# installs them).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KOLVARAY_BUILD_DIR:-$root/build}"
output="${1:-$build_dir/screenshots/standalone.png}"
program="$build_dir/targets/KolvaRay_artefacts/Release/Standalone/Kolva Ray"

if [ "${KOLVARAY_SCREENSHOT_DISPLAY:-}" != 1 ]; then
    [ -x "$program" ] || { echo "screenshot: no standalone program at $program" >&2; exit 1; }
    mkdir -p "$(dirname "$output")"
    output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
    # A display of its own: what other programs show cannot end up in the picture.
    KOLVARAY_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" bash \
        "$0" "$output"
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

# A private home keeps the program from reading or writing the user's settings file.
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

# The window maps before it paints: take pictures until one shows more than a single colour.
for _ in $(seq 1 50); do
    if import -window "$window" "png:$output" 2>/dev/null \
        && [ "$(identify -format '%k' "$output" 2>/dev/null || echo 0)" -gt 1 ]; then
        echo "screenshot: $output ($(identify -format '%wx%h' "$output"))"
        exit 0
    fi
    sleep 0.2
done

echo "screenshot: the window stayed blank" >&2
cat "$log" >&2
exit 1
