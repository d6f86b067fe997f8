#!/usr/bin/env python3
"""Builds the program alone (-DBUILD_TESTING=OFF) under strace and checks that
every Debian package whose files the build ran or opened comes with
tools/packages-run.txt: the list itself, what its packages depend on, or the
base system every Debian machine has. A package only the test list brings in
would make tools/run-saver fail on a fresh machine, which this machine, holding
both lists, cannot show by failing.

Usage: run_list_test.py SOURCE-DIR WORK-DIR
"""
import os
import re
import shutil
import subprocess
import sys

# A path the build touched: execve's program, or a file opened from the root.
TOUCHED = re.compile(r'(?:execve\(|openat\(AT_FDCWD, )"(/[^"]*)"')


def package_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def installed_packages():
    """Each installed package's dependencies as groups of alternatives, whether
    the base system holds it, and what virtual names it provides."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f",
         "${Package}\t${Status}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
        check=True, capture_output=True, text=True).stdout
    depends, base, providers = {}, set(), {}
    for line in out.splitlines():
        name, status, essential, priority, deps, provides = line.split("\t")
        if not status.endswith(" installed"):
            continue
        groups = []
        for group in deps.split(","):
            alternatives = [bare_name(a) for a in group.split("|") if a.strip()]
            if alternatives:
                groups.append(alternatives)
        depends[name] = groups
        if essential == "yes" or priority == "required":
            base.add(name)
        for virtual in provides.split(","):
            if virtual.strip():
                providers.setdefault(bare_name(virtual), set()).add(name)
    return depends, base, providers


def bare_name(relation):
    # "libc6 (>= 2.34)", "python3:any", "foo [amd64]" -> the package's name.
    return re.split(r"[\s(:\[]", relation.strip(), maxsplit=1)[0]


def closure(roots, depends, providers):
    """What apt installs for the roots, recommends left out as install-deps
    leaves them: every installed alternative of each dependency counts, since
    which one apt would pick on a fresh machine cannot be told from here."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for real in ({name} if name in depends else set()) | providers.get(name, set()):
            if real in seen:
                continue
            seen.add(real)
            for group in depends[real]:
                todo.extend(group)
    return seen


def file_owners():
    owners = {}
    info = "/var/lib/dpkg/info"
    for entry in os.listdir(info):
        if not entry.endswith(".list"):
            continue
        package = entry[:-len(".list")].split(":")[0]
        with open(os.path.join(info, entry), encoding="utf-8", errors="replace") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), package)
    return owners


def spellings(path):
    # Debian 12 merged /bin, /sbin and /lib into /usr, while dpkg still records
    # many files under the old names.
    names = {path, os.path.realpath(path)}
    for name in list(names):
        for old in ("/bin/", "/sbin/", "/lib/", "/lib64/"):
            if name.startswith("/usr" + old):
                names.add(name[len("/usr"):])
            elif name.startswith(old):
                names.add("/usr" + name)
    return names


def main():
    if len(sys.argv) != 3:
        print("usage: run_list_test.py SOURCE-DIR WORK-DIR", file=sys.stderr)
        return 2
    source, work = (os.path.abspath(a) for a in sys.argv[1:])
    if not shutil.which("strace"):
        print("SKIP: strace is not installed")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    build, trace = os.path.join(work, "build"), os.path.join(work, "trace")
    steps = [["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
              "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
             ["cmake", "--build", build, "-j", str(os.cpu_count() or 2)]]
    for i, step in enumerate(steps):
        result = subprocess.run(["strace", "-f", "-z", "-qq", "-s", "4096", "-e", "signal=none",
                                 "-e", "trace=execve,openat", "-o", f"{trace}.{i}"] + step,
                                capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stdout[-4000:], result.stderr[-4000:], sep="\n")
            print(f"FAIL: the build without tests failed: {' '.join(step)}")
            return 1

    touched = set()
    for i in range(len(steps)):
        with open(f"{trace}.{i}", encoding="utf-8", errors="replace") as f:
            for line in f:
                match = TOUCHED.search(line)
                if match:
                    touched.add(match.group(1))

    owners = file_owners()
    depends, base, providers = installed_packages()
    run_list = package_lines(os.path.join(source, "tools", "packages-run.txt"))
    allowed = closure(set(run_list) | base | {"apt"}, depends, providers)
    missing = {}
    for path in sorted(touched):
        if path.startswith((source + "/", work + "/", "/proc/", "/sys/", "/dev/", "/tmp/")):
            continue
        for name in spellings(path):
            package = owners.get(name)
            if package:
                if package not in allowed:
                    missing.setdefault(package, path)
                break
    if missing:
        for package, path in sorted(missing.items()):
            print(f"FAIL: the build uses {path} from {package}, which tools/packages-run.txt does not bring")
        return 1
    used = {owners.get(n) for p in touched for n in spellings(p)} - {None}
    print(f"the build without tests used {len(touched)} files of {len(used)} packages, all from the run list")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
