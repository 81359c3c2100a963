#!/usr/bin/env python3
"""Writes a folder as a release archive that depends on its contents alone.

Usage: archive.py tar|zip FOLDER OUTPUT

The archive holds FOLDER itself as its one top folder. Entries are sorted by
name, dated SOURCE_DATE_EPOCH, owned by 0:0 with no user names, and their
modes are 0755 for folders and executables and 0644 for every other file,
whatever the umask was. A tar is written uncompressed, for gzip -n; a zip is
deflated, its times taken in UTC.
"""

import os
import sys
import tarfile
import time
import zipfile


def entries(folder):
    """Every path under folder's parent that the archive holds, sorted."""
    base = os.path.dirname(os.path.abspath(folder))
    top = os.path.basename(os.path.abspath(folder))
    found = [top]
    for root, dirs, files in os.walk(os.path.join(base, top)):
        dirs.sort()
        for name in dirs + sorted(files):
            found.append(os.path.relpath(os.path.join(root, name), base))
    return base, sorted(found)


def mode(path):
    if os.path.isdir(path) or os.stat(path).st_mode & 0o100:
        return 0o755
    return 0o644


def writetar(folder, output, epoch):
    base, names = entries(folder)
    with open(output, "wb") as stream, tarfile.open(
        fileobj=stream, mode="w", format=tarfile.PAX_FORMAT
    ) as tar:
        for name in names:
            path = os.path.join(base, name)
            info = tar.gettarinfo(path, arcname=name)
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            info.mode = mode(path)
            info.pax_headers = {}
            if info.isfile():
                with open(path, "rb") as data:
                    tar.addfile(info, data)
            else:
                tar.addfile(info)


def writezip(folder, output, epoch):
    base, names = entries(folder)
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip's times begin in 1980
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in names:
            path = os.path.join(base, name)
            isdir = os.path.isdir(path)
            info = zipfile.ZipInfo(name + ("/" if isdir else ""), date_time=stamp)
            info.create_system = 3  # the modes below are Unix modes
            info.external_attr = (mode(path) | (0o040000 if isdir else 0o100000)) << 16
            if isdir:
                archive.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as data:
                    archive.writestr(info, data.read(), compresslevel=9)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("tar", "zip"):
        sys.exit("usage: archive.py tar|zip FOLDER OUTPUT")
    kind, folder, output = sys.argv[1:]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    (writetar if kind == "tar" else writezip)(folder, output, epoch)


if __name__ == "__main__":
    main()
