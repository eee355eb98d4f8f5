#!/usr/bin/env bash
# The Windows installer and the installed executables under Wine, on an Xvfb
# of its own.
#
#   wine_smoke_test.sh <folder with the .exe files> <installer> <work folder> [tiles]
#
# Runs the installer silently (/S) and checks what it installed: both
# executables (the ones just built) and the uninstaller under Program Files,
# the Start-menu shortcuts and the entry in the installed-programs list. Then
# the screen checks of tests/smoke/screen_smoke.sh run on the installed app and
# demo ("Disconnected" and a tab click in the app, "Connected" with the virtual
# controller's figures in the demo). Last, the uninstaller runs silently and
# the files, shortcuts and uninstall entry must be gone.
# Screenshots and outputs stay in the work folder. Exits 77 (skipped) when there
# is nothing to test.
set -uo pipefail

bin="${1:?folder of the Windows executables}"
installer="${2:?the installer}"
work="${3:?work folder}"
expect_tiles="${4:-}"

skip() { echo "SKIPPED: $*"; exit 77; }

[ -f "$bin/Quorvelium.exe" ] && [ -f "$bin/QuorveliumDemo.exe" ] \
    || skip "no Windows executables in $bin; make them with scripts/build-windows.sh"
for tool in wine wineboot wineserver Xvfb xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/build-windows.sh installs it)"
done

source "$(dirname "$0")/../smoke/screen_smoke.sh"

# The executables exist, so the cross build also had to make their installer.
[ -f "$installer" ] || fail "no installer $installer beside the executables (scripts/build-windows.sh makes it)"
version="$(basename "$installer" | sed -n 's/^Quorvelium-\(.*\)-setup\.exe$/\1/p')"
[ -n "$version" ] || fail "cannot read the version from the installer's name $installer"
title="Quorvelium $version"
launch=(wine)
close_with=keys

mkdir -p "$work"
work="$(cd "$work" && pwd)"   # Wine wants an absolute prefix path
export WINEPREFIX="$work/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, and no menu entries on the host for the shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

cleanup() {
    stop_smoke_processes
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

start_display

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    note "creating the Wine prefix (first run only)"
    timeout 600 wineboot --init >"$work/wineboot.out" 2>&1 || fail "wineboot failed, see $work/wineboot.out"
fi
timeout 120 wineserver -w
note "Wine prefix ready"

#-------------------------------------------------------------------------------
# What the installer places, seen from Linux, and its registry entry.

install_dir="$WINEPREFIX/drive_c/Program Files/Quorvelium"
menu_dir="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvelium"
installed_files=(
    "$install_dir/Quorvelium.exe"
    "$install_dir/QuorveliumDemo.exe"
    "$install_dir/Uninstall.exe"
    "$menu_dir/Quorvelium.lnk"
    "$menu_dir/Quorvelium Demo (virtual controller).lnk"
    "$menu_dir/Uninstall Quorvelium.lnk"
)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvelium'

uninstall_entry() { # → the entry's values, empty when there is none
    local values
    values="$(timeout 120 wine reg query "$uninstall_key" /reg:64 2>/dev/null)" && tr -d '\r' <<<"$values"
}
entry_value() { # name → that value of the entry
    uninstall_entry | awk -v name="$1" '$1 == name { sub(/^[[:space:]]*[^[:space:]]+[[:space:]]+REG_[A-Z_]+[[:space:]]+/, ""); print; exit }'
}
none_left() {
    local file
    for file in "${installed_files[@]}"; do
        [ ! -e "$file" ] || return 1
    done
    [ ! -e "$install_dir" ] && [ ! -e "$menu_dir" ]
}

# A run that ended half-way leaves an installation behind: start from none.
if [ -e "$install_dir" ] || [ -e "$menu_dir" ] || [ -n "$(uninstall_entry)" ]; then
    note "removing an installation left by an earlier run"
    rm -rf "$install_dir" "$menu_dir"
    timeout 120 wine reg delete "$uninstall_key" /reg:64 /f >/dev/null 2>&1
    timeout 120 wineserver -w
fi

note "running $(basename "$installer") /S"
timeout 300 wine "$installer" /S >"$work/installer.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the installer exited with status $status (see $work/installer.out)"
timeout 120 wineserver -w

for file in "${installed_files[@]}"; do
    [ -f "$file" ] || fail "the installer did not install $file"
done
for exe in Quorvelium.exe QuorveliumDemo.exe; do
    cmp -s "$bin/$exe" "$install_dir/$exe" || fail "the installed $exe is not the one just built"
done
[ "$(entry_value DisplayName)" = "Quorvelium" ] || fail "no uninstall entry named Quorvelium: $(uninstall_entry)"
[ "$(entry_value DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is not $version: $(uninstall_entry)"
uninstaller="$(entry_value UninstallString)"
[ "$uninstaller" = '"C:\Program Files\Quorvelium\Uninstall.exe"' ] || fail "the uninstall entry runs $uninstaller"
note "installed: $(ls "$install_dir" | tr '\n' ' '), shortcuts and uninstall entry (version $version)"

#-------------------------------------------------------------------------------
# The installed executables, started from where they were installed.

screen_smoke "$install_dir/Quorvelium.exe" "$install_dir/QuorveliumDemo.exe" "$expect_tiles"

#-------------------------------------------------------------------------------
# The uninstaller: it copies itself away and removes the files from there, so
# its end is seen in the files.

note "running Uninstall.exe /S"
timeout 300 wine "$install_dir/Uninstall.exe" /S >"$work/uninstaller.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the uninstaller exited with status $status (see $work/uninstaller.out)"
poll 120 none_left || fail "files left after the uninstaller: $(find "$install_dir" "$menu_dir" 2>/dev/null | tr '\n' ' ')"
timeout 120 wineserver -w
[ -z "$(uninstall_entry)" ] || fail "the uninstall entry is still there: $(uninstall_entry)"
note "uninstalled: no file, shortcut or uninstall entry left"

echo "PASSED: installer, both installed executables and uninstaller under $(wine --version)"
