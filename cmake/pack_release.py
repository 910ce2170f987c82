#!/usr/bin/env python3
"""Makes the Windows release archives of one build folder.

  pack_release.py --cmake <cmake> --build <build folder> --source <source tree>
                  --output <folder> --name vekra-<version>-win<bits>
                  --objcopy <objcopy> --manifest <BUILDINFO.txt template>
                  --own <our DLL or program>...

Installs the build into a fresh staging folder, strips every DLL and program
(our own keep their debug info in <module>.debug files, found again through a
debug link), adds the build manifest, and writes <name>.zip, <name>-debug.zip and
their checksums, <name>.sha256, into the output folder. The same commit gives
the same bytes: the archives hold their entries in sorted order, all dated
from SOURCE_DATE_EPOCH when it is set, else from the commit, with fixed
permissions. A source tree exported by `git archive` knows its commit from
ARCHIVE_COMMIT_FILE, which the export fills in.
"""
import argparse
import hashlib
import os
import shutil
import string
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

# A zip archive cannot date anything before 1980.
ZIP_EPOCH = 315532800
# "<commit> <commit time>" in an export (.gitattributes marks it export-subst);
# in a checkout it still holds the placeholder.
ARCHIVE_COMMIT_FILE = os.path.join("cmake", "archive-commit.txt")


def fail(message):
    sys.exit(f"pack_release: {message}")


def git(source, *args):
    result = subprocess.run(["git", "-C", source, *args], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def checkout_state(source, build):
    """The commit, its time and whether the tree differs from it (untracked
    files too, but not the build folder), or None when source is not the top
    of a git checkout (an export unpacked inside another one, say)."""
    top = git(source, "rev-parse", "--show-toplevel")
    if top is None or os.path.realpath(top) != os.path.realpath(source):
        return None
    head = git(source, "log", "-1", "--format=%H %ct", "HEAD")
    if not head:
        return None
    commit, time = head.split()
    paths = ["."]
    inside = os.path.relpath(os.path.realpath(build), os.path.realpath(source))
    if inside != os.curdir and not inside.startswith(os.pardir):
        paths.append(f":(exclude){inside}")
    if git(source, "status", "--porcelain", "--", *paths):
        commit += " with uncommitted changes"
    return commit, time


def archive_state(source):
    """The commit and its time that `git archive` wrote into the export, or None."""
    try:
        with open(os.path.join(source, ARCHIVE_COMMIT_FILE), encoding="ascii") as f:
            fields = f.read().split()
    except OSError:
        return None
    if len(fields) != 2 or not fields[1].isdigit():
        return None
    return fields[0] + " (from a source archive)", fields[1]


def source_state(source, build):
    """The commit, whether the tree differs from it, and the time to date entries with."""
    commit, time = checkout_state(source, build) or archive_state(source) or (None, None)
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or time
    if epoch is None:
        fail(f"{source} is neither a git checkout nor an export of one: "
             "set SOURCE_DATE_EPOCH to date the archives")
    if commit is None:
        commit = "unknown (not a git checkout)"
    return commit, int(epoch)


def pe_timestamp(path):
    with open(path, "rb") as f:
        header = f.read(4096)
    (pe_offset,) = struct.unpack_from("<I", header, 0x3C)
    (stamp,) = struct.unpack_from("<I", header, pe_offset + 8)
    return stamp


def objcopy(tool, args, source):
    # objcopy stamps the PE header with SOURCE_DATE_EPOCH or else the time of
    # day; the input's own stamp (0 in ours) keeps the output reproducible.
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(pe_timestamp(source)))
    subprocess.run([tool, *args], check=True, env=env)


def strip_modules(bin_dir, debug_dir, own, tool):
    modules = sorted(name for name in os.listdir(bin_dir) if name.lower().endswith((".dll", ".exe")))
    missing = sorted(set(own) - set(modules))
    if missing:
        fail(f"the install tree has no {', '.join(missing)}")
    for name in modules:
        module = os.path.join(bin_dir, name)
        if name in own:
            debug = os.path.join(debug_dir, name + ".debug")
            objcopy(tool, ["--only-keep-debug", module, debug], module)
            objcopy(tool, ["--strip-all", f"--add-gnu-debuglink={debug}", module], module)
        else:
            objcopy(tool, ["--strip-all", module], module)


def write_manifest(template, path, commit, epoch):
    with open(template, encoding="utf-8") as f:
        text = string.Template(f.read()).substitute(
            commit=commit, epoch=epoch,
            date=time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(epoch)))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_zip(path, root, top, epoch):
    """Packs root/top into path: sorted entries, one date, fixed permissions."""
    stamp = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    entries = []
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        entries.append(relative + "/")
        entries.extend(f"{relative}/{name}" for name in files)
    with zipfile.ZipFile(path, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            executable = name.lower().endswith((".dll", ".exe"))
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            with open(os.path.join(root, name), "rb") as f:
                archive.writestr(info, f.read(), zipfile.ZIP_DEFLATED, 9)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    for option in ("cmake", "build", "source", "output", "name", "objcopy", "manifest"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--own", nargs="+", required=True)
    args = parser.parse_args()
    commit, epoch = source_state(args.source, args.build)
    os.makedirs(args.output, exist_ok=True)

    with tempfile.TemporaryDirectory(dir=args.output, prefix=".pack-") as stage:
        main_root = os.path.join(stage, "main")
        debug_root = os.path.join(stage, "debug")
        tree = os.path.join(main_root, args.name)
        debug_bin = os.path.join(debug_root, args.name, "bin")
        os.makedirs(debug_bin)
        env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
        subprocess.run([args.cmake, "--install", args.build, "--prefix", tree],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        strip_modules(os.path.join(tree, "bin"), debug_bin, args.own, args.objcopy)
        write_manifest(args.manifest, os.path.join(tree, "BUILDINFO.txt"), commit, epoch)

        archives = [args.name + ".zip", args.name + "-debug.zip"]
        for archive, root in zip(archives, (main_root, debug_root)):
            write_zip(os.path.join(stage, archive), root, args.name, epoch)
        # Named for the archive set, so both widths' can be published side by side.
        sums = "".join(f"{sha256(os.path.join(stage, a))}  {a}\n" for a in archives)
        with open(os.path.join(stage, args.name + ".sha256"), "w", encoding="ascii", newline="\n") as f:
            f.write(sums)
        for name in archives + [args.name + ".sha256"]:
            os.replace(os.path.join(stage, name), os.path.join(args.output, name))
    for name in archives:
        print(os.path.join(args.output, name))


if __name__ == "__main__":
    main()
