#!/usr/bin/env bash
# Makes the Debian package build/quorvelium_<version>_amd64.deb from the Release
# build in build/: the app and the demo, their desktop entries, icons, AppStream
# metadata and the bootloader's udev rule (see cmake/LinuxPackage.cmake).
# Prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) works out the run-time dependencies.
bash scripts/setup.sh
bash scripts/setup.sh --packages dpkg-dev

bash scripts/build.sh --target Quorvelium QuorveliumDemo
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/CMakeCache.txt)"
if [ "$build_type" != "Release" ]; then
    echo "build/ is a '$build_type' build; the package is made from a Release build" >&2
    exit 1
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/CMakeCache.txt)"
package="$PWD/build/quorvelium_${version}_amd64.deb"
rm -f "$package"
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log >&2; exit 1; }
[ -f "$package" ] || { echo "cpack made no $package" >&2; cat build/cpack.log >&2; exit 1; }
echo "$package"
