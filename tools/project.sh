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
