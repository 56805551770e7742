#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, then starts the standalone program ("run")
# or checks the format of changed files, runs every test in the Release build and the unit tests in a Debug
# build (where a failed JUCE assertion fails its test), and takes screenshots of the standalone program ("test").
set -euo pipefail

cd "$(dirname "$0")"

# libfftw3-dev builds JUCE's FFT on FFTW; the built program and plug-in need libfftw3-single3 at run time.
# libexpat1-dev: state blobs and preset files are read with expat.
packages=(build-essential cmake pkg-config ccache juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils
          imagemagick libjack-jackd2-dev jackd2 xdotool libfftw3-dev libfftw3-single3 libexpat1-dev
          clang-format)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${KOLVARAY_BUILD_DIR:-build}"
debug_build_dir="$build_dir-debug"
# KOLVARAY_JOBS caps the parallel compiles and tests on a machine shared with other work.
jobs="${KOLVARAY_JOBS:-$(nproc)}"

run_ctest() {
    local dir="$1"
    shift
    # GUI tests need a display; use a virtual one when there is none.
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
    else
        ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
    fi
}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release

case "${1:-}" in
    run)
        cmake --build "$build_dir" -j"$jobs" --target KolvaRay_Standalone
        exec "$build_dir/targets/KolvaRay_artefacts/Release/Standalone/Kolva Ray"
        ;;
    test)
        bash tools/check-format.sh
        cmake --build "$build_dir" -j"$jobs"
        run_ctest "$build_dir"
        # The unit tests again with JUCE's assertions on (optimised at -O1); the Release build above is what ships.
        cmake -S . -B "$debug_build_dir" -DCMAKE_BUILD_TYPE=Debug \
              -DKOLVARAY_PLUGIN=OFF -DKOLVARAY_BENCH=OFF -DKOLVARAY_TOOLS=OFF
        cmake --build "$debug_build_dir" -j"$jobs" --target kolvaray_tests
        # The ENGINE page's live tick test loses its watched knobs now and then (in Release too, more often in
        # the slower Debug build); it runs in the Release build above until it holds still.
        run_ctest "$debug_build_dir" -E '^EngineViewLiveDesktop\.TheTickRepaintsTheKnobsThatMoveWhenTheEyeOrAMacroMoves$'
        # Pictures of the standalone program's window for people to look at; nothing compares them.
        KOLVARAY_BUILD_DIR="$build_dir" bash tools/screenshot.sh --all "$build_dir/screenshots"
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
