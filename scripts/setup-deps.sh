#!/bin/sh
# Installs whatever is missing of scripts/packages.txt (run as root).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
missing=""
for pkg in $(cat "$here/packages.txt" "$here"/packages.d/*.list 2>/dev/null | grep -v '^#'); do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $pkg" ;;
    esac
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=900 update -q
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends $missing
fi
