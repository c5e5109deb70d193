#!/usr/bin/env bash
# Puts the workbench into the desktop's application menu for this user: a desktop entry and the
# program's icon in the XDG data folder ($XDG_DATA_HOME, by default ~/.local/share). With --remove
# it takes them away again.
#   scripts/install-desktop.sh [PATH OF kvt]   (default: build-run/bin/kvt, built when missing)
#   scripts/install-desktop.sh --remove
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-}
case "$data" in /*) ;; *) data="$HOME/.local/share" ;; esac
entry="$data/applications/varnel-lumora.desktop"
sizes=(16 22 24 32 48 64 128 256)

icon_file() { echo "$data/icons/hicolor/$1x$1/apps/varnel-lumora.png"; }

refresh_caches() {
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data/applications" 2>/dev/null || true
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true
  fi
}

if [ "${1:-}" = "--remove" ]; then
  rm -f "$entry"
  for size in "${sizes[@]}"; do
    rm -f "$(icon_file "$size")"
  done
  refresh_caches
  echo "install-desktop: removed the desktop entry and the icons from $data"
  exit 0
fi

kvt=${1:-$root/build-run/bin/kvt}
if [ $# -eq 0 ] && [ ! -x "$kvt" ]; then
  "$root/scripts/run.sh" --build-only
fi
if [ ! -x "$kvt" ]; then
  echo "install-desktop: $kvt is not a program" >&2
  exit 1
fi
kvt=$(realpath "$kvt")
# The entry quotes the path; these characters would need escapes that not every desktop reads alike.
case "$kvt" in
  *[\"\`\$\\%]* | *$'\n'*)
    echo "install-desktop: the path $kvt cannot be named in a desktop entry; move the program" >&2
    exit 1
    ;;
esac

mkdir -p "$data/applications"
template=$(<"$root/desktop/varnel-lumora.desktop.in")
printf '%s\n' "${template//@KVT@/$kvt}" >"$entry.new"
mv "$entry.new" "$entry"
for size in "${sizes[@]}"; do
  mkdir -p "$(dirname "$(icon_file "$size")")"
  cp "$root/desktop/icons/varnel-lumora-$size.png" "$(icon_file "$size")"
done
refresh_caches
echo "install-desktop: $entry starts $kvt"
