#!/usr/bin/env bash
# Makes the Debian package and the archive of a build, unpacks each into a
# temporary root and runs the packaged planner there on a transcript case.
#
#   package_test.sh CPACK BUILD_FOLDER CASE
set -euo pipefail
shopt -s inherit_errexit
cpack=$1
build=$2
case=$3
here=$(cd "$(dirname "$0")" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

(cd "$folder" && "$cpack" --config "$build/CPackConfig.cmake" -G "DEB;TGZ" >"$folder/cpack.log") || {
  cat "$folder/cpack.log"
  echo "cpack failed"
  exit 1
}
deb=$(ls "$folder"/*.deb)
tgz=$(ls "$folder"/*.tar.gz)

dpkg-deb --field "$deb" Package Version Description
mkdir "$folder/root"
dpkg -x "$deb" "$folder/root"
for file in usr/bin/planner usr/share/man/man1/planner.1.gz; do
  [ -f "$folder/root/$file" ] || {
    echo "not in the package: $file"
    exit 1
  }
done
gzip -t "$folder/root/usr/share/man/man1/planner.1.gz"
bash "$here/run_transcript.sh" "$case" "$folder/root/usr/bin/planner"

# The archive holds the same install tree.
mkdir "$folder/archive"
tar -xzf "$tgz" -C "$folder/archive"
[ -x "$(find "$folder/archive" -path '*/bin/planner')" ] || {
  echo "no bin/planner in the archive"
  exit 1
}
[ -f "$(find "$folder/archive" -path '*/share/man/man1/planner.1.gz')" ] || {
  echo "no manual page in the archive"
  exit 1
}
echo "the packaged planner prints $(basename "$case").out"
