#!/usr/bin/env python3
"""Checks how the release packer dates, names and marks what it packs.

  check_packer.py <real source tree> -- <packing command without --output>

The packing command packs the build folder as the package target does; this
check points its --source at small git repositories of its own, made with a
known commit time, so what the archives say can be compared with what they
must say:
  * every entry is dated with the commit time in UTC, whatever TZ says, and
    BUILDINFO.txt names the commit and that time;
  * DLLs and programs have mode 0755, every other file 0644, folders 0755;
  * "with uncommitted changes" follows the tree exactly: a changed or an
    untracked file makes it dirty, an ignored one does not;
  * SOURCE_DATE_EPOCH, when set, wins over the commit (0 gives the zip
    format's floor, 1980-01-01), and dates a tree that is no checkout;
  * a tree exported by `git archive` knows its commit and time, even unpacked
    inside another checkout;
  * a tree copied without its .git knows no commit: it needs
    SOURCE_DATE_EPOCH, and BUILDINFO.txt says so, also inside another checkout;
  * a build folder inside the source tree, not ignored, leaves the tree clean,
    while a change beside it still counts;
  * DESTDIR in the environment changes nothing;
  * a tool that fails (objcopy) fails the packing, leaving no archives.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

COMMIT_TIME = 1625095800  # 2021-06-30 23:30:00 UTC: another day east of UTC
errors = []


def check(condition, message):
    if not condition:
        errors.append(message)
    return condition


def git(repo, *args, when=COMMIT_TIME):
    env = dict(os.environ, GIT_AUTHOR_DATE=f"@{when} +0000",
               GIT_COMMITTER_DATE=f"@{when} +0000", GIT_CONFIG_NOSYSTEM="1")
    return subprocess.run(["git", "-C", repo, "-c", "user.name=packer test",
                           "-c", "user.email=packer@invalid", *args],
                          check=True, capture_output=True, text=True, env=env).stdout.strip()


def make_repo(path, source):
    """A repository holding the real tree's export settings, whose last
    commit (of two, as any real history has more than one) is at COMMIT_TIME."""
    os.makedirs(os.path.join(path, "cmake"))
    for name in (".gitattributes", os.path.join("cmake", "archive-commit.txt")):
        shutil.copyfile(os.path.join(source, name), os.path.join(path, name))
    with open(os.path.join(path, ".gitignore"), "w") as f:
        f.write("ignored.txt\n")
    with open(os.path.join(path, "tracked.txt"), "w") as f:
        f.write("tracked\n")
    git(path, "init", "-q")
    git(path, "commit", "-q", "--allow-empty", "-m", "an earlier commit", when=COMMIT_TIME - 86400)
    git(path, "add", "-A")
    git(path, "commit", "-q", "-m", "fixture")
    return git(path, "rev-parse", "HEAD")


class Packer:
    def __init__(self, command, scratch):
        self.command = command
        self.scratch = scratch
        self.runs = 0
        self.name = command[command.index("--name") + 1]

    def pack(self, source, build=None, **env_changes):
        """Packs with --source <source> (and --build <build>); returns (output folder, process)."""
        self.runs += 1
        output = os.path.join(self.scratch, f"out{self.runs}")
        command = list(self.command)
        command[command.index("--source") + 1] = source
        if build:
            command[command.index("--build") + 1] = build
        env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "DESTDIR", "TZ")}
        env.update(env_changes)
        process = subprocess.run(command + ["--output", output], capture_output=True, text=True, env=env)
        return output, process

    def archives(self, output):
        return [zipfile.ZipFile(os.path.join(output, self.name + suffix)) for suffix in (".zip", "-debug.zip")]

    def manifest(self, output):
        return self.archives(output)[0].read(self.name + "/BUILDINFO.txt").decode("utf-8")

    def packed(self, what, source, build=None, **env_changes):
        """Packs, or records why it failed and returns None."""
        output, process = self.pack(source, build, **env_changes)
        if not check(process.returncode == 0, f"{what}: packing failed: {process.stderr.strip()}"):
            return None
        return output


def check_dates(packer, output, what, epoch, stamp=None):
    """Entries dated stamp (by default the epoch's UTC time), BUILDINFO the epoch."""
    stamp = stamp or time.gmtime(epoch)[:6]
    for archive in packer.archives(output):
        dates = {info.date_time for info in archive.infolist()}
        check(dates == {stamp}, f"{what}: {os.path.basename(archive.filename)} dated {sorted(dates)}, "
              f"not {stamp}")
    dated = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(epoch))
    manifest = packer.manifest(output)
    check(re.search(rf"^dated: +{dated} \(SOURCE_DATE_EPOCH={epoch}\)$", manifest, re.M),
          f"{what}: BUILDINFO.txt is not dated {dated} ({epoch}):\n{manifest}")


def commit_line(packer, output):
    found = re.search(r"^commit: +(.*)$", packer.manifest(output), re.M)
    return found.group(1) if found else None


def check_commit_time_in_utc(packer, repo, commit):
    # POSIX zone strings need no time zone database: UTC+9 and UTC-10, where
    # the commit time falls on the next day and on an earlier hour.
    for zone in ("JST-9", "HST10"):
        what = f"TZ={zone}"
        output = packer.packed(what, repo, TZ=zone)
        if output:
            check_dates(packer, output, what, COMMIT_TIME)
            check(commit_line(packer, output) == commit, f"{what}: BUILDINFO names {commit_line(packer, output)!r}")
    return output


def check_modes(packer, output):
    for archive in packer.archives(output):
        for info in archive.infolist():
            mode = info.external_attr >> 16
            if info.filename.endswith("/"):
                wanted = 0o40755
            elif info.filename.lower().endswith((".dll", ".exe")):
                wanted = 0o100755
            else:
                wanted = 0o100644
            check(mode == wanted, f"{info.filename} has mode {mode:o}, not {wanted:o}")


def check_uncommitted(packer, repo, commit):
    def touch(name, text="changed\n"):
        with open(os.path.join(repo, name), "w") as f:
            f.write(text)

    def restore():
        git(repo, "checkout", "-q", "--", ".")
        git(repo, "clean", "-q", "-f", "-d", "-x")

    cases = [
        ("a clean tree", lambda: None, False),
        ("a changed tracked file", lambda: touch("tracked.txt"), True),
        ("an untracked file", lambda: touch("new-header.hpp"), True),
        ("an ignored file", lambda: touch("ignored.txt"), False),
    ]
    for what, change, dirty in cases:
        change()
        output = packer.packed(what, repo, SOURCE_DATE_EPOCH=str(COMMIT_TIME))
        restore()
        if output:
            wanted = commit + (" with uncommitted changes" if dirty else "")
            check(commit_line(packer, output) == wanted,
                  f"{what}: BUILDINFO says commit {commit_line(packer, output)!r}, not {wanted!r}")


def check_source_date_epoch(packer, repo, scratch):
    plain = os.path.join(scratch, "plain")
    os.makedirs(plain)
    for where, source in (("a checkout", repo), ("a tree that is no checkout", plain)):
        for epoch, stamp in ((0, (1980, 1, 1, 0, 0, 0)), (1700000000, (2023, 11, 14, 22, 13, 20))):
            what = f"SOURCE_DATE_EPOCH={epoch} in {where}"
            output = packer.packed(what, source, SOURCE_DATE_EPOCH=str(epoch))
            if output:
                check_dates(packer, output, what, epoch, stamp)
    _, process = packer.pack(plain)
    check(process.returncode != 0 and "SOURCE_DATE_EPOCH" in process.stderr,
          f"a tree that is no checkout, without SOURCE_DATE_EPOCH: status {process.returncode}, "
          f"{process.stderr.strip()!r}")


def check_export(packer, repo, commit, scratch):
    with open(os.path.join(repo, "cmake", "archive-commit.txt")) as f:
        if "$Format:" not in f.read():
            print("skipped the git archive cases: this source tree is itself an export")
            return
    archive = os.path.join(scratch, "export.tar")
    git(repo, "archive", "--format=tar", "--prefix=export/", "-o", archive, "HEAD")
    # Unpacked beside the repository and inside it, where git would see the
    # enclosing checkout.
    for where, folder in (("on its own", scratch), ("inside another checkout", os.path.join(repo, "sub"))):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["tar", "-x", "-f", archive, "-C", folder], check=True)
        what = f"a git archive export {where}"
        output = packer.packed(what, os.path.join(folder, "export"))
        if output:
            check_dates(packer, output, what, COMMIT_TIME)
            check(commit_line(packer, output) == f"{commit} (from a source archive)",
                  f"{what}: BUILDINFO names {commit_line(packer, output)!r}")


def check_copy_without_git(packer, repo, scratch):
    with open(os.path.join(repo, "cmake", "archive-commit.txt")) as f:
        if "$Format:" not in f.read():
            print("skipped the copied tree cases: this source tree is itself an export")
            return
    for where, folder in (("on its own", os.path.join(scratch, "copy")),
                          ("inside another checkout", os.path.join(repo, "copy"))):
        shutil.copytree(repo, folder, ignore=shutil.ignore_patterns(".git"))
        what = f"a tree copied without .git {where}"
        _, process = packer.pack(folder)
        check(process.returncode != 0 and "SOURCE_DATE_EPOCH" in process.stderr,
              f"{what}, without SOURCE_DATE_EPOCH: status {process.returncode}, {process.stderr.strip()!r}")
        output = packer.packed(what, folder, SOURCE_DATE_EPOCH=str(COMMIT_TIME))
        if output:
            check_dates(packer, output, what, COMMIT_TIME)
            check(commit_line(packer, output) == "unknown (not a git checkout)",
                  f"{what}: BUILDINFO names {commit_line(packer, output)!r}")
        shutil.rmtree(folder)


def check_build_inside(packer, repo, commit):
    # A build folder of its own inside the fixture, which installs what the
    # real one does: only cmake_install.cmake is read from it.
    real_build = os.path.realpath(packer.command[packer.command.index("--build") + 1])
    git(repo, "clean", "-q", "-f", "-d", "-x")  # what the cases before left
    build = os.path.join(repo, "build-here")
    os.makedirs(build)
    with open(os.path.join(build, "cmake_install.cmake"), "w") as f:
        f.write(f'include("{real_build}/cmake_install.cmake")\n')
    for what, change, dirty in (("a build folder inside the tree", None, False),
                                ("a build folder inside a changed tree", "tracked.txt", True)):
        if change:
            with open(os.path.join(repo, change), "w") as f:
                f.write("changed\n")
        output = packer.packed(what, repo, build, SOURCE_DATE_EPOCH=str(COMMIT_TIME))
        if output:
            wanted = commit + (" with uncommitted changes" if dirty else "")
            check(commit_line(packer, output) == wanted,
                  f"{what}: BUILDINFO says commit {commit_line(packer, output)!r}, not {wanted!r}")
    git(repo, "checkout", "-q", "--", ".")
    shutil.rmtree(build)


def check_failing_tool(packer, repo):
    real = list(packer.command)
    packer.command[packer.command.index("--objcopy") + 1] = "false"
    output, process = packer.pack(repo, SOURCE_DATE_EPOCH=str(COMMIT_TIME))
    packer.command = real
    left = os.listdir(output) if os.path.isdir(output) else []
    check(process.returncode != 0 and not any(name.endswith(".zip") for name in left),
          f"objcopy failing: status {process.returncode}, left {left}")


def check_destdir(packer, repo, reference, scratch):
    destdir = os.path.join(scratch, "destdir")
    output = packer.packed("DESTDIR set", repo, DESTDIR=destdir)
    if not output:
        return
    check(not os.path.exists(destdir), "DESTDIR set: the packer installed into it")
    for suffix in (".zip", "-debug.zip", ".sha256"):
        with open(os.path.join(output, packer.name + suffix), "rb") as a, \
                open(os.path.join(reference, packer.name + suffix), "rb") as b:
            check(a.read() == b.read(), f"DESTDIR set: {packer.name}{suffix} differs from a packing without it")


def main():
    source = sys.argv[1]
    command = sys.argv[sys.argv.index("--") + 1:]
    with tempfile.TemporaryDirectory(prefix="vekra-packer-") as scratch:
        repo = os.path.join(scratch, "repo")
        commit = make_repo(repo, source)
        packer = Packer(command, scratch)
        output = check_commit_time_in_utc(packer, repo, commit)
        if output:
            check_modes(packer, output)
            check_destdir(packer, repo, output, scratch)
        check_uncommitted(packer, repo, commit)
        check_source_date_epoch(packer, repo, scratch)
        check_export(packer, repo, commit, scratch)
        check_copy_without_git(packer, repo, scratch)
        check_build_inside(packer, repo, commit)
        check_failing_tool(packer, repo)
        print(f"{packer.runs} packings checked")
    for error in errors:
        print("FAIL:", error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
