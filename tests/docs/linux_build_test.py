#!/usr/bin/env python3
"""The README's Linux build needs only its own package list: configured as there, on a machine
without GoogleTest, Google Benchmark and MinGW-w64 (find_package and the compiler search told to
find nothing), the project configures, and its targets are the programs without any test or
test build.

usage: linux_build_test.py SOURCE_DIR BUILD_DIR
"""
import os
import shutil
import subprocess
import sys

source, build = sys.argv[1], os.path.join(sys.argv[2], "readme-linux-build")
shutil.rmtree(build, ignore_errors=True)
configure = subprocess.run(
    ["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
     "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
     "-DZARNEK_MINGW_CXX=ZARNEK_MINGW_CXX-NOTFOUND"], capture_output=True, text=True)
if configure.returncode != 0:
    sys.exit(f"the README's configure fails without the test packages:\n{configure.stdout}{configure.stderr}")
targets = subprocess.run(["cmake", "--build", build, "--target", "help"], check=True, capture_output=True,
                         text=True).stdout.split()
missing = [t for t in ("zarnekstyle", "zarnekstyle_xml", "zarnekstyle_man", "install") if t not in targets]
extra = [t for t in ("core_tests", "x11_tests", "portable_headers", "sanitized_build", "thread_sanitized_build",
                     "arm64_build", "windows_build", "model_benchmark") if t in targets]
shutil.rmtree(build)
if missing or extra:
    sys.exit(f"targets missing: {missing}; test targets configured: {extra}")
print("configured without the test packages; no test target")
