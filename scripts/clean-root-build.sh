#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source package built where nothing else is installed: a minimal Debian 12 root made by
# debootstrap, the source package's Build-Depends installed there through apt, and
# dpkg-buildpackage -us -uc inside it, with its check. The built package is then installed in
# that root, and `tethrin --version` and `tethrin --check` run there, the check against an echo
# and a discard service on the loopback interface of a network namespace of its own.
# Needs root, debootstrap, iproute2 and python3, and the Debian mirror (DEBIAN_MIRROR, or the
# system's own). Usage: clean-root-build.sh [work-dir [jobs]]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "clean-root-build.sh: needs root, for debootstrap and chroot" >&2
  exit 1
fi
work=$(realpath -m "${1:-build-clean-root}")
jobs=${2:-$(nproc)}
root=$work/root
mirror=${DEBIAN_MIRROR:-$(sed -n 's|^URIs: *\(\S*/debian\)$|\1|p' /etc/apt/sources.list.d/debian.sources \
  2>/dev/null | head -1)}
mirror=${mirror:-http://deb.debian.org/debian}

unmount_root() {
  for mount in "$root/dev/pts" "$root/dev" "$root/proc"; do
    mountpoint -q "$mount" && umount "$mount"
  done
  return 0
}
unmount_root
trap unmount_root EXIT
rm -rf --one-file-system "$work"
mkdir -p "$work"

echo "== debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
  || { tail -20 "$work/debootstrap.log"; exit 1; }
echo "$(chroot "$root" dpkg-query -W | wc -l) packages in the root"

echo "== the source package"
scripts/source-package.sh "$work/source" >/dev/null
mkdir -p "$root/build"
cp "$work"/source/tethrin_*.dsc "$work"/source/tethrin_*.tar.* "$root/build/"
ls "$root/build"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== apt-get build-dep in the root"
inside sh -c 'apt-get build-dep -y -q --no-install-recommends /build/tethrin_*.dsc' \
  >"$work/build-dep.log" 2>&1 || { tail -20 "$work/build-dep.log"; exit 1; }
inside sh -c 'cd /build && dpkg-source -x tethrin_*.dsc tethrin >/dev/null'
echo "$(chroot "$root" dpkg-query -W | wc -l) packages in the root"

echo "== dpkg-buildpackage -us -uc in the root"
inside sh -c "cd /build/tethrin && dpkg-buildpackage -us -uc -j$jobs" >"$work/build.log" 2>&1 \
  || { tail -40 "$work/build.log"; exit 1; }
sed -n '/Start.*_test$/p;/tests passed/p;/^dpkg-deb: building/p' "$work/build.log"

echo "== the package installed in the root"
inside sh -c 'apt-get install -y -q --no-install-recommends /build/tethrin_*_amd64.deb' \
  >"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; exit 1; }
echo "$(chroot "$root" dpkg-query -W | wc -l) packages in the root"
echo "\$ tethrin --version"
inside tethrin --version

# Echo and discard on 127.0.0.1, in a network namespace that only the check and they share.
servers='
import socket, threading

def serve(listener, echo):
    listener.settimeout(60)
    connection, _ = listener.accept()
    connection.settimeout(10)
    while data := connection.recv(4096):
        if echo:
            connection.sendall(data)
    connection.close()

listeners = [(socket.create_server(("127.0.0.1", port)), port == 7) for port in (7, 9)]
print("listening", flush=True)
for listener, echo in listeners:
    threading.Thread(target=serve, args=(listener, echo), daemon=True).start()
threading.Event().wait(60)
'
echo "\$ tethrin --check --host 127.0.0.1 --services echo,discard"
status=0
unshare --net bash -c '
  ip link set lo up
  coproc server { exec python3 -c "$1"; }
  read -r _ <&"${server[0]}"
  status=0
  "${@:2}" tethrin --check --host 127.0.0.1 --services echo,discard || status=$?
  kill "$server_PID"
  exit $status' _ "$servers" chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 \
  || status=$?
echo "(exit status $status)"
exit $status
