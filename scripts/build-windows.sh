#!/usr/bin/env bash
# Cross-builds Quorvelium.exe and QuorveliumDemo.exe for 64-bit Windows into
# build-windows/bin/, with Debian's MinGW-w64 and Debian's JUCE modules.
#
# Debian's JUCE leaves out its bundled image libraries, so libjpeg-turbo and
# libpng are cross-built here as static libraries from their Debian source
# packages, and hidapi's Windows back end is compiled from its source package.
# The sources and the built libraries are kept in build-windows/deps/ and
# reused by later runs. Exits with status 75 when Debian's archive cannot be
# reached for the source packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# The build's tools, and what the Wine smoke test needs to run what it builds.
bash scripts/setup.sh --packages \
    cmake ninja-build ccache dpkg-dev juce-modules-source nlohmann-json3-dev \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev \
    nsis wine wine64 xvfb xdotool imagemagick x11-utils

out="$root/build-windows"
deps="$out/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/MinGW64Toolchain.cmake"
mkdir -p "$deps/src" "$prefix"

export CCACHE_BASEDIR="$root"
if [ -z "${HOME:-}" ] && [ -z "${CCACHE_DIR:-}" ]; then
    export CCACHE_DIR="$out/.ccache"
fi
export QUORVELIUM_WINDOWS_PREFIX="$prefix"
jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

#-------------------------------------------------------------------------------
# Source packages, through a private deb-src list so the system's apt setup stays
# as it is. The mirror and suites are those of the system's Debian archive entry.

apt_private=(
    -o "Dir::Etc::SourceList=$deps/apt/sources.list"
    -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
    -o "Dir::State::Lists=$deps/apt/lists"
    -o "Dir::Cache=$deps/apt/cache"
    -o "Debug::NoLocking=true"
    -o "APT::Sandbox::User=root"
)

debian_archive_line() {
    local uri="" suites=""
    # One-line format first, then the deb822 format of Debian 12's default install.
    local line
    line="$(grep -hsE '^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[a-z]+://[^[:space:]]+/debian/?[[:space:]]' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list | head -n 1 || true)"
    if [ -n "$line" ]; then
        line="$(sed -E 's/\[[^]]*\][[:space:]]*//' <<<"$line")"
        uri="$(awk '{print $2}' <<<"$line")"
        suites="$(awk '{print $3}' <<<"$line")"
    else
        local file
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            uri="$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' "$file")"
            if [ -n "$uri" ]; then
                suites="$(awk '/^Suites:/ { for (i = 2; i <= NF; i++) printf "%s ", $i; exit }' "$file")"
                break
            fi
        done
    fi
    [ -n "$uri" ] || uri="http://deb.debian.org/debian"
    [ -n "$suites" ] || suites="bookworm"
    local suite
    for suite in $suites; do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done
}

fetch_source() { # package → directory of the unpacked source, on stdout
    local package="$1" dir
    dir="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -n 1)"
    if [ -z "$dir" ]; then
        if [ ! -f "$deps/apt/updated" ]; then
            mkdir -p "$deps/apt/sources.list.d" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
            debian_archive_line >"$deps/apt/sources.list"
            if ! apt-get "${apt_private[@]}" -q update >&2; then
                echo "Debian's archive could not be reached for the source packages" >&2
                exit 75
            fi
            touch "$deps/apt/updated"
        fi
        if ! (cd "$deps/src" && apt-get "${apt_private[@]}" -q -y source "$package" >&2); then
            echo "the source package $package could not be fetched from Debian's archive" >&2
            exit 75
        fi
        dir="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -n 1)"
    fi
    [ -n "$dir" ] || { echo "could not fetch the source package $package" >&2; exit 1; }
    echo "$dir"
}

cross_build_library() { # name source-dir cmake-options...
    local name="$1" source="$2"
    shift 2
    local stamp="$prefix/.$name-$(basename "$source")"
    [ -f "$stamp" ] && return 0
    echo "Cross-building $name from $(basename "$source")"
    rm -rf "$deps/build-$name"
    cmake -S "$source" -B "$deps/build-$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" "$@" >/dev/null
    cmake --build "$deps/build-$name" --parallel "$jobs" >/dev/null
    cmake --install "$deps/build-$name" >/dev/null
    touch "$stamp"
}

jpeg_source="$(fetch_source libjpeg-turbo)"
png_source="$(fetch_source libpng1.6)"
hidapi_source="$(fetch_source hidapi)"

zlib="/usr/x86_64-w64-mingw32/lib/libz.a"

cross_build_library libjpeg "$jpeg_source" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF
# JUCE reads jpeglib's internals, and under C++ it wants jpeglib's own `boolean`
# even when the Windows headers have declared theirs first.
if [ ! -f "$prefix/include/jpegint.h" ]; then
    cp "$jpeg_source/jpegint.h" "$prefix/include/"
fi
if grep -q '^#ifndef __RPCNDR_H__' "$prefix/include/jconfig.h"; then
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus) /* C++ keeps it in its own namespace */|' \
        "$prefix/include/jconfig.h"
fi

cross_build_library libpng "$png_source" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

#-------------------------------------------------------------------------------
# The app and the demo.

juce_dir="$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' | head -n 1)")"
# Header-only libraries of the host (nlohmann-json) are offered to the cross build
# through the private prefix: their headers alone, never the host's whole /usr/include.
if [ -d /usr/include/nlohmann ] && [ ! -e "$prefix/include/nlohmann" ]; then
    ln -s /usr/include/nlohmann "$prefix/include/nlohmann"
    if [ -d /usr/share/cmake/nlohmann_json ]; then
        mkdir -p "$prefix/share/cmake"
        cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    fi
fi

if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -S . -B "$out" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DJUCE_DIR="$juce_dir" \
        -DQUORVELIUM_BUILD_TESTS=OFF \
        -DQUORVELIUM_HIDAPI_SOURCE_DIR="$hidapi_source" \
        -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
fi
cmake --build "$out" --parallel "$jobs" --target Quorvelium QuorveliumDemo "$@"

# The installer, made with makensis from the two executables.
cmake --build "$out" --target quorvelium_installer

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$out/CMakeCache.txt")"
echo "Windows executables and installer:"
ls -l "$out/bin/Quorvelium.exe" "$out/bin/QuorveliumDemo.exe" "$out/Quorvelium-$version-setup.exe"
