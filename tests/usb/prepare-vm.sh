#!/usr/bin/env bash
# Prepares what the USB stage's virtual machine needs, in the cache folder given:
#   prepare-vm.sh <cache folder>
# Installs the Debian packages that are missing (QEMU, a static busybox, ALSA
# tools, and what the guest's checks run: the X tools, tesseract, bc, python3), unpacks the kernel package that linux-image-amd64 depends on into
# <cache>/kernel (with its module index) and builds <cache>/initrd.img: busybox
# and the modules that mount the host's file system over 9p. Kept for later
# runs; delete the folder to fetch again. Exits 75 when Debian's archive
# cannot be reached and something is missing.
set -euo pipefail
cache="${1:?cache folder}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

unreachable() { echo "USB STAGE: Debian's archive cannot be reached ($*)" >&2; exit 75; }

need=()
command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
[ -x /bin/busybox ] && /bin/busybox --list 2>/dev/null | grep -qx switch_root || need+=(busybox-static)
command -v amidi >/dev/null || need+=(alsa-utils)
command -v depmod >/dev/null || need+=(kmod)
command -v cpio >/dev/null || need+=(cpio)
for tool in Xvfb xdotool import compare xwininfo xprop; do command -v "$tool" >/dev/null || need+=(xvfb xdotool imagemagick x11-utils); done
command -v tesseract >/dev/null || need+=(tesseract-ocr)
command -v bc >/dev/null || need+=(bc)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -ne 0 ]; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -o DPkg::Lock::Timeout=300 >/dev/null 2>&1 || unreachable "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -o DPkg::Lock::Timeout=600 "${need[@]}" >/dev/null \
        || unreachable "cannot install ${need[*]}"
fi

if [ ! -f "$cache/kernel/version" ]; then
    package="$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')"
    [ -n "$package" ] || unreachable "no kernel package listed for linux-image-amd64"
    rm -rf "$cache/kernel" "$cache/download"
    mkdir -p "$cache/download" "$cache/kernel"
    (cd "$cache/download" && apt-get download "$package" >/dev/null 2>&1) || unreachable "cannot download $package"
    dpkg -x "$cache"/download/*.deb "$cache/kernel"
    version="${package#linux-image-}"
    depmod -b "$cache/kernel" "$version"
    echo "$version" > "$cache/kernel/version"
    rm -rf "$cache/download"
fi
version="$(cat "$cache/kernel/version")"

if [ ! -f "$cache/initrd.img" ] || [ "$(dirname "$0")/initrd-init.sh" -nt "$cache/initrd.img" ]; then
    root="$cache/initrd"
    rm -rf "$root"
    mkdir -p "$root"/{bin,proc,sys,dev,newroot,lib/mod}
    cp /bin/busybox "$root/bin/busybox"
    order=""
    for module in virtio_pci 9pnet_virtio 9p; do
        for path in $(modprobe -d "$cache/kernel" -S "$version" --show-depends "$module" | awk '/^insmod/ { print $2 }'); do
            name="$(basename "$path" .ko)"
            case " $order " in *" $name "*) ;; *) order="$order $name"; cp "$path" "$root/lib/mod/" ;; esac
        done
    done
    echo "$order" > "$root/lib/mod/order"
    cp "$(dirname "$0")/initrd-init.sh" "$root/init"
    chmod +x "$root/init"
    (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$cache/initrd.img"
    rm -rf "$root"
fi
echo "USB stage VM ready: kernel $version"
