#!/bin/busybox sh
# The initramfs: mounts the host's file system (read-only) and the stage's
# work folder (read-write, at its host path) over 9p, then runs the guest's init.
/bin/busybox --install -s /bin
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
for m in $(cat /lib/mod/order); do insmod /lib/mod/$m.ko || echo "insmod $m failed"; done
work=$(sed -n 's/.*qv\.work=\([^ ]*\).*/\1/p' /proc/cmdline)
init=$(sed -n 's/.*qv\.init=\([^ ]*\).*/\1/p' /proc/cmdline)
i=0
until mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /newroot 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && { echo "cannot mount the host root"; poweroff -f; }; sleep 0.1
done
# The guest's /tmp is a tmpfs over the host's. A folder of the host's /tmp that
# the stage runs from (a fresh clone there) stays reachable through /mnt.
mount -o bind /newroot/tmp /newroot/mnt
mount -t tmpfs -o mode=1777 tmp /newroot/tmp
for path in "$work" "$init"; do
    case "$path" in
        /tmp/?*)
            top=${path#/tmp/}; top=${top%%/*}
            if [ ! -d "/newroot/tmp/$top" ]; then
                mkdir -p "/newroot/tmp/$top" && mount -o bind "/newroot/mnt/$top" "/newroot/tmp/$top" || echo "cannot reach /tmp/$top"
            fi ;;
    esac
done
mount -t tmpfs run /newroot/run
mount -t tmpfs roothome /newroot/root
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 work "/newroot$work" || echo "cannot mount $work"
mount --move /proc /newroot/proc; mount --move /sys /newroot/sys; mount --move /dev /newroot/dev
exec switch_root /newroot /bin/bash "$init"
