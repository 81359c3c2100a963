# shellcheck shell=bash
# What the scripts that build, test and ship the planner share about it:
# sourced by tests/check.sh, tools/release.sh and tests/release_test.sh.
#
#   project_version      the version, project()'s in CMakeLists.txt
#   platforms            the names of every platform of cmake/platforms.txt,
#                        one a line
#   platform_field NAME FIELD
#                        the field (runner, release or packages) of the
#                        platform NAME, "-" when it has none
#   releases KIND        "NAME ARCH HOW" for every release item KIND:ARCH:HOW
#                        (tar, zip, deb; for page "NAME - -"; HOW is "-" when
#                        the item has none), one a line
#   debian_node_version  the version of Debian 12's own node that apt offers
#   debian_node FOLDER VERSION
#                        Debian's node VERSION, unpacked into FOLDER and never
#                        installed; prints the command that runs it

project_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
platforms_table=$project_top/cmake/platforms.txt

project_version() {
  awk '/^project\(planner/ {p = 1} p && $1 == "VERSION" {print $2; exit}' \
    "$project_top/CMakeLists.txt"
}

platforms() {
  awk '!/^#/ && NF {print $1}' "$platforms_table"
}

platform_field() {
  awk -v name="$1" -v field="$2" '
    BEGIN { columns["runner"] = 2; columns["release"] = 3; columns["packages"] = 4 }
    !/^#/ && $1 == name { print $(columns[field]); found = 1 }
    END { if (!found) exit 1 }' "$platforms_table"
}

releases() {
  awk -v kind="$1" '
    !/^#/ && NF {
      count = split($3, items, ",")
      for (i = 1; i <= count; i++) {
        split(items[i], parts, ":")
        if (parts[1] == kind) print $1, (parts[2] == "" ? "-" : parts[2]), (parts[3] == "" ? "-" : parts[3])
      }
    }' "$platforms_table"
}

# debian_node_version: the version of Debian 12's own node that apt offers,
# that of its library libnode108 (which only Debian's node has).
debian_node_version() {
  local version
  version=$(apt-cache policy libnode108 2>/dev/null | sed -n 's/^ *Candidate: //p')
  if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    echo "apt offers no libnode108, the library of Debian 12's node: not Debian 12," \
      "or its package lists are missing (apt-get update)" >&2
    return 1
  fi
  echo "$version"
}

# debian_node FOLDER VERSION: Debian's node VERSION, its packages nodejs and
# libnode108 fetched from Debian's archive (apt-get download, as any user)
# and unpacked into FOLDER, never installed; prints the command that runs
# it, which finds its library there. Unpacked again for another version.
debian_node() {
  local folder=$1 version=$2 deb library
  if [ "$(cat "$folder/version" 2>/dev/null)" != "$version" ]; then
    rm -rf "$folder"
    mkdir -p "$folder/packages"
    (cd "$folder/packages" && apt-get download -q "nodejs=$version" "libnode108=$version") >&2
    for deb in "$folder"/packages/*.deb; do
      dpkg -x "$deb" "$folder/root"
    done
    rm -rf "$folder/packages"
    library=$(find "$folder/root" -name 'libnode.so.*' -printf '%h\n' | head -1)
    cat >"$folder/node" <<EOF
#!/bin/sh
# Debian's node $version, unpacked here (debian_node in tools/project.sh).
LD_LIBRARY_PATH="$library\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}" exec "$folder/root/usr/bin/node" "\$@"
EOF
    chmod +x "$folder/node"
    echo "$version" >"$folder/version"
  fi
  # Not --version, which it answers without the parts of itself that it
  # reads from /usr/share/nodejs (node-acorn, node-cjs-module-lexer and
  # node-undici).
  if ! "$folder/node" -e '' >/dev/null; then
    echo "Debian's node $version, unpacked into $folder, does not run here" >&2
    return 1
  fi
  echo "$folder/node"
}
