#!/bin/sh
# Installs the Debian packages named as arguments that are missing: with apt-get when run as
# root, else stops and names the command to run. Does nothing where dpkg is not the packager.
set -eu
command -v dpkg-query >/dev/null 2>&1 || exit 0

missing=""
for package in "$@"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing$missing" >&2
  # A new machine may have no package lists yet: fetch them once and try again.
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing ||
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing; }
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install$missing" >&2
  exit 1
fi
