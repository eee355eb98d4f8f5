#!/bin/bash
# PID 1 of the USB stage's guest, on the host's file system (read-only) with the
# stage's work folder writable: runs the checks, then powers the guest off.
work=$(sed -n 's/.*qv\.work=\([^ ]*\).*/\1/p' /proc/cmdline)
export PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME=/root TERM=dumb
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs shm /dev/shm
modprobe configfs
mount -t configfs none /sys/kernel/config
# Modules come from the unpacked kernel package, through the stage's modprobe.
echo "$work/bin/modprobe" > /proc/sys/kernel/modprobe
echo "guest: up after $(cut -d' ' -f1 /proc/uptime) s, kernel $(uname -r)"
bash "$(dirname "$0")/guest-checks.sh" "$work"
echo "guest: checks ended with status $? after $(cut -d' ' -f1 /proc/uptime) s"
sync
echo o > /proc/sysrq-trigger
sleep 10
