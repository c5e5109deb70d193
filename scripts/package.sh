#!/usr/bin/env bash
# Builds the Debian package of the programs (CPack's DEB generator; the dependencies are found
# by dpkg-shlibdeps) and checks it with lintian:
#   scripts/package.sh [build folder, default build-package]
# A folder that does not exist yet is configured in release mode without tests; an existing one
# (build/, say) is used as it is configured. The package lands in FOLDER/package/.
#   scripts/package.sh --tools    prints the Debian packages this script needs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=(dpkg-dev fakeroot lintian binutils file)
if [ "${1:-}" = "--tools" ]; then
  echo "${tools[*]}"
  exit 0
fi
folder=${1:-build-package}
case "$folder" in /*) ;; *) folder="$root/$folder" ;; esac

"$root/scripts/install-deps.sh" "${tools[@]}"
if [ ! -f "$folder/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF \
    -DLUMORA_BUILD_BENCH=OFF >/dev/null
fi
ninja -C "$folder" kvt qzupdate lumora lumora_package_files
rm -f "$folder"/package/*.deb
(cd "$folder" && cpack --config CPackConfig.cmake -G DEB)
deb=$(ls "$folder"/package/*.deb)
echo "package: $deb"
# Errors fail the build; warnings are shown.
lintian --tag-display-limit 0 "$deb" | tee "$folder/package/lintian.txt"
if grep -q '^E:' "$folder/package/lintian.txt"; then
  echo "package: lintian reports errors" >&2
  exit 1
fi
