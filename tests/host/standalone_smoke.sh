#!/usr/bin/env bash
# The standalone program starts with no audio device, shows its window and quits cleanly on an
# interrupt. Needs an X display (the test runner provides a virtual one).
set -u

program="$1"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

if [ -z "${DISPLAY:-}" ]; then
    echo "no display"
    exit 1
fi

# A private home keeps the test from reading or writing the user's settings file.
export HOME="$(mktemp -d)"
# Libraries to preload into the program alone (a sanitizer build sets them).
if [ -n "${KOLVARAY_PROGRAM_PRELOAD:-}" ]; then
    LD_PRELOAD="$KOLVARAY_PROGRAM_PRELOAD" "$program" > "$log" 2>&1 &
else
    "$program" > "$log" 2>&1 &
fi
pid=$!

shown=0
for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Kolva Ray"'; then
        shown=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done

if [ "$shown" -ne 1 ]; then
    echo "the window never appeared"
    cat "$log"
    kill -9 "$pid" 2>/dev/null
    exit 1
fi

kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done

if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not quit"
    kill -9 "$pid"
    exit 1
fi

wait "$pid"
status=$?
rm -rf "$HOME"
if [ "$status" -ne 0 ]; then
    echo "the program exited with status $status"
    cat "$log"
    exit 1
fi
echo "started, showed its window and quit cleanly"
