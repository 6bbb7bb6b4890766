#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/setup.sh run    install what is missing, build the program (release), start it
#   scripts/setup.sh test   install what is missing, build (ASan+UBSan), run every test
#   scripts/setup.sh install  build the program (release) and put it into this user's desktop menu
set -euo pipefail
mode=${1:-test}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# ccache hashes the paths below the clone relative to it and leaves the
# working folder out, so a fresh clone anywhere reuses what earlier builds on
# this machine cached. Without ccache these change nothing.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

install_packages() {
  mapfile -t pkgs < <(grep -v '^\s*#' scripts/packages.txt | grep -v '^\s*$')
  missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # Number texts are tested under a German locale; Chinese is the program's own language.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    $SUDO sed -i -e 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' -e 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    $SUDO locale-gen
  fi
}

jobs=${JOBS:-$(nproc)}

# The program alone, release: the tests and benchmarks are the test command's business.
build_program() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRG_BUILD_TESTS=OFF -DRG_BUILD_BENCH=OFF
  cmake --build build/release -j "$jobs" --target yimingfang
}

case "$mode" in
  run)
    install_packages
    build_program
    exec build/release/mainwindow/yimingfang "${@:2}"
    ;;
  install)
    install_packages
    build_program
    # The user's applications folder only; the notepad's own entry is written by the notepad.
    scripts/install-desktop-entry.sh build/release/mainwindow/yimingfang
    ;;
  test)
    install_packages
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRG_SANITIZE=ON
    cmake --build build/asan -j "$jobs"
    ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600
    # The code that runs on several threads at once runs again under ThreadSanitizer.
    tsan_tests="test_base_events test_base_threads test_core_thread_pool test_core_event_queue test_lists_grid_thread_safe test_lists_tree_index_jobs test_mainwindow_duplicates test_mainwindow_banner_news"
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRG_TSAN=ON -DRG_BUILD_BENCH=OFF
    # shellcheck disable=SC2086
    cmake --build build/tsan -j "$jobs" --target $tsan_tests
    ctest --test-dir build/tsan --output-on-failure --timeout 600 -R "^($(echo $tsan_tests | tr ' ' '|'))\$"
    ;;
  *)
    echo "usage: $0 run|test|install" >&2
    exit 2
    ;;
esac
