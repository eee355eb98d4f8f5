#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, if any is missing.
# With --packages, installs the packages named after it instead.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache
    juce-modules-source libpng-dev libjpeg-dev libfreetype-dev
    libhidapi-dev libasound2-dev
    libgtest-dev libx11-dev libxtst-dev nlohmann-json3-dev
    clang-14 libclang-rt-14-dev llvm-14
    xvfb xdotool xclip imagemagick x11-utils tesseract-ocr gdb
    python3-mido
)
if [ "${1:-}" = "--packages" ]; then
    shift
    packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
