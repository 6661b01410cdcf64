#!/usr/bin/env bash
# The main job, end to end and without leaving the machine: installs what the demo needs,
# builds the executable only (in build-demo/, or $VEXMAR_DEMO_BUILD_DIR), then runs "vexmar generate_config > vexmar.yaml" and "vexmar lsimg -c vexmar.yaml" on a
# simulated host and image server, inside private mount and network namespaces (only loopback
# exists there). The host's /etc is overlaid, so nothing on it changes; the work directory is
# removed at the end, never reaching into a mount.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

heading() { printf '\n=== %s\n' "$*"; }

# --- Inside the namespaces: set up the simulated host and server, run the two commands ---
if [ "${1:-}" = --inside ]; then
  work=$2 vexmar=$3
  primary=$(sed -n 's/^inline constexpr char kPrimaryServer\[\] = "\(.*\)";$/\1/p' \
    "$(dirname "$vexmar")/generated/build_settings.hpp")
  remote_dir=/data/vexmar_base_nfs_server/mount

  heading "Sandbox: loopback only, /etc overlaid, '$primary' served on 127.0.0.2"
  ip link set lo up
  mkdir -p "$work/etc-upper" "$work/etc-work"
  mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc-upper,workdir=$work/etc-work" /etc
  # Replace, never write through: /etc/os-release is often a link out of /etc (and the overlay).
  rm -f /etc/hosts /etc/imgversion /etc/os-release /etc/motd
  printf '127.0.0.1 localhost\n127.0.0.2 %s\n' "$primary" >/etc/hosts
  printf 'Halvora Server 4.2 (build 20240611)\nImage: %s\nInstalled by the factory.\n' \
    Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64.qcow2 >/etc/imgversion
  printf 'NAME="Halvora Server"\nVERSION_ID="4.2"\n' >/etc/os-release
  echo "/etc/imgversion:"; sed 's/^/  /' /etc/imgversion
  echo "/etc/os-release:"; sed 's/^/  /' /etc/os-release

  # The image server's export: a local directory that the sudo double bind-mounts for
  # "sudo mount -t nfs" (this kernel may have no NFS client).
  export FAKE_NFS_ROOT=$work/exports FAKE_LOG=$work/tools.log
  export_dir=$FAKE_NFS_ROOT/$primary$remote_dir
  for image in \
    Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64 \
    Halvora-Server-4.4-6.6.0-28.0.0.hv44-20240626-x86_64 \
    Halvora-Server-3.3-4.19.90-24.4.hv33-20211118-x86_64 \
    qorvix2.2-64bit-3.10.0-514.26.2.qv22-20171124; do
    mkdir -p "$export_dir/$image"
  done
  echo "export $primary:$remote_dir holds:"; ls "$export_dir" | sed 's/^/  /'
  export PATH="$root/tests/e2e/fake-bin:$PATH" TMPDIR=$work/tmp
  mkdir -p "$TMPDIR"

  cd "$work"
  heading "vexmar generate_config > vexmar.yaml   (diagnostic log on stderr)"
  "$vexmar" generate_config >vexmar.yaml
  heading "The generated vexmar.yaml"
  cat vexmar.yaml

  heading "vexmar lsimg -c vexmar.yaml   (mount point and tmp_dir inside the demo's directory)"
  APP_BASE_NFS_SERVER_MOUNT_POINT=$work/mnt/ APP_TMP_DIR=$work/vexmar_tmp/ \
    "$vexmar" lsimg -c vexmar.yaml || echo "(lsimg exited with status $?)"

  heading "Host tools the demo's sudo stood in for"
  cat "$FAKE_LOG"
  exit 0
fi

# --- Outside: install, build, then enter the namespaces as root ---
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=VEXMAR_DEMO_BUILD_DIR bash "$0" "$@"
fi
cd "$root"
heading "Installing what the demo needs and building the executable"
started=$SECONDS
bash scripts/install-deps.sh --demo
# A tree of its own without tests, so scripts/test.sh keeps its full configuration in build/;
# optimised lightly, as the demo's few runs gain less than -O3 costs to compile.
build_dir=${VEXMAR_DEMO_BUILD_DIR:-build-demo}
cmake -S . -B "$build_dir" -G Ninja -DVEXMAR_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" >/dev/null
cmake --build "$build_dir" --target vexmar
echo "ready after $((SECONDS - started)) s"
vexmar=$(cd "$build_dir" && pwd)/vexmar

work=$(mktemp -d "${TMPDIR:-/tmp}/vexmar-demo.XXXXXX")
cleanup() {
  # The namespaces' mounts died with them; refuse to delete if anything is still mounted here.
  if findmnt -rn -o TARGET | grep -F "$work" >/dev/null; then
    echo "demo: something is still mounted below $work; left in place" >&2
    return
  fi
  rm -rf --one-file-system -- "$work"
}
trap cleanup EXIT
unshare --net --mount --propagation private --fork bash "$0" --inside "$work" "$vexmar"
heading "Done: nothing left the machine; $work is removed"
