#!/usr/bin/env python3
"""The README's Linux build needs only its own package list: configured with the README's options,
on a machine without GoogleTest and Google Benchmark (find_package told to find nothing), the
project configures, its targets are the programs without any test, test build or the Windows
program (left out also where MinGW-w64 is installed, as it is here), and every library
zarnekstyle links comes from a package of the README's list (or one that its development
packages depend on).

usage: linux_build_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys

source, build = sys.argv[1], os.path.join(sys.argv[2], "readme-linux-build")
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    readme = f.read()
listed = re.search(r"^sudo apt-get install (cmake .*)$", readme, re.M)
if not listed:
    sys.exit("no `sudo apt-get install cmake ...` line in the README")
configured = re.search(r"^cmake -S \. -B build/linux (.*)$", readme, re.M)
if not configured:
    sys.exit("no `cmake -S . -B build/linux ...` line in the README")
packages = set(listed.group(1).split())


def depends(package):
    """The packages an installed package depends on, alternatives included, versions left out."""
    field = subprocess.run(["dpkg-query", "-W", "-f", "${Depends}", package], capture_output=True, text=True).stdout
    return {re.sub(r"[\s(:].*", "", a.strip()) for a in re.split(r"[,|]", field) if a.strip()}


# What the listed development packages bring along with them (libxrandr-dev brings libxrender-dev).
pending = [p for p in packages if p.endswith("-dev")]
while pending:
    for dependency in depends(pending.pop()):
        if dependency not in packages:
            packages.add(dependency)
            if dependency.endswith("-dev"):
                pending.append(dependency)
shutil.rmtree(build, ignore_errors=True)
configure = subprocess.run(
    ["cmake", "-S", source, "-B", build, *configured.group(1).split(),
     "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"],
    capture_output=True, text=True)
if configure.returncode != 0:
    sys.exit(f"the README's configure fails without the test packages:\n{configure.stdout}{configure.stderr}")
targets = subprocess.run(["cmake", "--build", build, "--target", "help"], check=True, capture_output=True,
                         text=True).stdout.split()
missing = [t for t in ("zarnekstyle", "zarnekstyle_xml", "zarnekstyle_man", "install") if t not in targets]
extra = [t for t in ("core_tests", "x11_tests", "portable_headers", "sanitized_build", "thread_sanitized_build",
                     "arm64_build", "windows_build", "model_benchmark") if t in targets]
with open(os.path.join(build, "linux", "CMakeFiles", "zarnekstyle.dir", "link.txt")) as f:
    libraries = sorted(set(re.findall(r"(/\S+\.so)\b", f.read())))
owners = {lib: subprocess.run(["dpkg-query", "--search", lib], capture_output=True, text=True).stdout.split(":")[0]
          for lib in libraries}
unlisted = {lib: owner for lib, owner in owners.items() if owner not in packages}
shutil.rmtree(build)
if missing or extra or unlisted or not libraries:
    sys.exit(f"targets missing: {missing}; test targets configured: {extra}; "
             f"libraries from packages the README does not list: {unlisted or libraries}")
print(f"configured without the test packages; no test target; {len(libraries)} libraries from {sorted(set(owners.values()))}")
