#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, then starts the standalone program ("run")
# or runs every test and takes a screenshot of the standalone program ("test").
set -euo pipefail

cd "$(dirname "$0")"

# libfftw3-dev builds JUCE's FFT on FFTW; the built program and plug-in need libfftw3-single3 at run time.
# libsleef-dev gives the vector maths functions; the built program and plug-in need libsleef3 at run time.
# libexpat1-dev: state blobs and preset files are read with expat.
packages=(build-essential cmake pkg-config ccache juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils
          imagemagick libjack-jackd2-dev jackd2 xdotool libfftw3-dev libfftw3-single3 libexpat1-dev
          libsleef-dev libsleef3)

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
jobs="$(nproc)"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release

case "${1:-}" in
    run)
        cmake --build "$build_dir" -j"$jobs" --target KolvaRay_Standalone
        exec "$build_dir/targets/KolvaRay_artefacts/Release/Standalone/Kolva Ray"
        ;;
    test)
        cmake --build "$build_dir" -j"$jobs"
        # GUI tests need a display; use a virtual one when there is none.
        if [ -z "${DISPLAY:-}" ]; then
            xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
        else
            ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
        fi
        # Pictures of the standalone program's window for people to look at; nothing compares them.
        KOLVARAY_BUILD_DIR="$build_dir" bash tools/screenshot.sh --all "$build_dir/screenshots"
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
