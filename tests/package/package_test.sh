#!/usr/bin/env bash
# Checks of the Debian package made by scripts/package.sh:
#
#   package_test.sh <package.deb> <work folder>
#
# - lintian reports no errors (warnings are shown);
# - desktop-file-validate and appstreamcli validate accept the metadata;
# - the package holds the programs, desktop entries, icons, metadata and the
#   udev rule (with its seat-access tag), its dependencies come from shlibdeps;
# - unpacked with dpkg -x into a temporary root, the app from there shows
#   "Disconnected" and the demo "Connected" (tests/smoke/screen_smoke.sh);
# - only as root with CI=true: apt-get install ./<package> and apt-get remove,
#   after which no file the package listed (dpkg -L) is left.
# A check whose tool cannot be installed (Debian's archive unreachable), and the
# install check outside CI, are skipped: each says so on a line "SKIPPED: ...",
# also written to the file $STAGE_SKIPS when that is set.
set -uo pipefail

deb="${1:?the package}"
work="${2:?work folder}"
root_dir="$(cd "$(dirname "$0")/../.." && pwd)"

source "$root_dir/tests/smoke/screen_smoke.sh"

skipped() {
    echo "SKIPPED: $*"
    [ -n "${STAGE_SKIPS:-}" ] && echo "$*" >>"$STAGE_SKIPS"
    return 0
}

# have <tool> <Debian package>: the tool, installed from the archive if need be.
have() {
    command -v "$1" >/dev/null 2>&1 && return 0
    bash "$root_dir/scripts/setup.sh" --packages "$2" >"$work/setup-$2.out" 2>&1 \
        && command -v "$1" >/dev/null 2>&1
}

[ -f "$deb" ] || fail "no package $deb (make it with scripts/package.sh)"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
unpacked="$work/root"
rm -rf "$unpacked"

cleanup() {
    stop_smoke_processes
    [ -n "${lintian_pid:-}" ] && kill "$lintian_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

version="$(dpkg-deb -f "$deb" Version)"
name="$(dpkg-deb -f "$deb" Package)"
[ "$(basename "$deb")" = "${name}_${version}_amd64.deb" ] || fail "the file name $(basename "$deb") does not carry the package's name and version"
note "$name $version"

#-------------------------------------------------------------------------------
# Lint and metadata.

# lintian takes a while: it runs beside the other checks and is read at the end.
lintian_pid=""
if have lintian lintian; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 &
    lintian_pid=$!
else
    skipped "lintian: it could not be installed from Debian's archive"
fi
lintian_result() {
    [ -n "$lintian_pid" ] || return 0
    wait "$lintian_pid"
    local status=$?
    lintian_pid=""
    cat "$work/lintian.log"
    [ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"
    note "lintian: no errors ($(grep -c '^W:' "$work/lintian.log") warnings)"
}

dpkg -x "$deb" "$unpacked" || fail "dpkg -x could not unpack $deb"

app_id=com.quorvelium.Quorvelium
expected=(
    usr/bin/quorvelium
    usr/bin/quorvelium-demo
    "usr/share/applications/$app_id.desktop"
    "usr/share/applications/${app_id}Demo.desktop"
    "usr/share/metainfo/$app_id.metainfo.xml"
    lib/udev/rules.d/50-quorvelium-bootloader.rules
    usr/share/doc/quorvelium/copyright
)
for size in 16 32 48 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
    [ -f "$unpacked/$path" ] || fail "the package has no /$path"
done
for program in quorvelium quorvelium-demo; do
    [ -x "$unpacked/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
for size in 16 32 48 256; do
    icon="$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$icon")"
done
grep -q 'TAG+="uaccess"' "$unpacked/lib/udev/rules.d/50-quorvelium-bootloader.rules" || fail "the udev rule gives no seat access"
grep -q 'Name=.*Demo' "$unpacked/usr/share/applications/${app_id}Demo.desktop" || fail "the demo's desktop entry is not named as the demo"
depends="$(dpkg-deb -f "$deb" Depends)"
[[ "$depends" == *libasound2* && "$depends" == *libc6* ]] || fail "the dependencies do not come from the libraries the programs use: \"$depends\""
# Listed whole first: with pipefail, grep -q quitting early would make tar's broken pipe a failure.
control_files="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)"
grep -q '^\./postinst$' <<<"$control_files" || fail "the package has no post-install step"
note "contents: programs, desktop entries, icons, metadata, udev rule; Depends: $depends"

if have desktop-file-validate desktop-file-utils; then
    desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop-file-validate refuses a desktop entry"
    note "desktop-file-validate: both entries valid"
else
    skipped "desktop-file-validate: it could not be installed from Debian's archive"
fi

if have appstreamcli appstream; then
    appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli refuses the metadata"
    grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metadata names no release $version"
else
    skipped "appstreamcli validate: it could not be installed from Debian's archive"
fi

#-------------------------------------------------------------------------------
# The unpacked programs on a display.

for tool in Xvfb xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup.sh installs it)"
done
launch=()
close_with=signal
title="Quorvelium $version"
start_display
screen_smoke "$unpacked/usr/bin/quorvelium" "$unpacked/usr/bin/quorvelium-demo" tiles
stop_smoke_processes
note "the unpacked app and demo show \"Disconnected\" and \"Connected\""
lintian_result

#-------------------------------------------------------------------------------
# Install and remove, as root in CI only: this changes the machine.

if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
    skipped "apt-get install and remove: they run only as root with CI=true"
    echo "PASSED"
    exit 0
fi

package_state() { dpkg-query -W -f='${Status}' "$name" 2>/dev/null; }
[[ "$(package_state)" != *" installed" ]] || fail "$name is installed already; remove it first"
apt_options=(-y -q -o DPkg::Lock::Timeout=300)
DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" "$deb" >"$work/install.out" 2>&1 \
    || { cat "$work/install.out"; fail "apt-get install $deb failed"; }
[[ "$(package_state)" == *" installed" ]] || fail "$name is not installed after apt-get install: $(package_state)"
dpkg -L "$name" >"$work/listed" || fail "dpkg -L $name failed"
while read -r path; do
    [ -e "$path" ] || fail "dpkg -L lists $path, which is not there"
done <"$work/listed"
cmp -s /usr/bin/quorvelium "$unpacked/usr/bin/quorvelium" || fail "the installed /usr/bin/quorvelium is not the package's"
note "installed: $(wc -l <"$work/listed") paths"

DEBIAN_FRONTEND=noninteractive apt-get remove "${apt_options[@]}" "$name" >"$work/remove.out" 2>&1 \
    || { cat "$work/remove.out"; fail "apt-get remove $name failed"; }
[[ "$(package_state)" != *" installed" ]] || fail "$name is still installed after apt-get remove"
# Every file of ours must be gone; folders shared with the system (/usr/bin) stay.
left=()
while read -r path; do
    if [ -d "$path" ]; then
        [[ "$path" == */quorvelium || "$path" == */quorvelium/* ]] && left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$work/listed"
[ ${#left[@]} -eq 0 ] || fail "left after apt-get remove: ${left[*]}"
note "removed: none of the $(wc -l <"$work/listed") listed paths left"
# Removal keeps dpkg's record (the package has a postrm) until a purge, which
# puts the machine back as it was.
dpkg --purge "$name" >"$work/purge.out" 2>&1 || { cat "$work/purge.out"; fail "dpkg --purge $name failed"; }
[ -z "$(package_state)" ] || [[ "$(package_state)" == *not-installed* ]] || fail "dpkg still records $name: $(package_state)"
echo "PASSED"
