#!/usr/bin/env bash
# Builds mensorium into a virtual environment of its own and runs it.
#
#   tools/run.sh tour           build, then run examples/tour.py
#   tools/run.sh test [ARGS]    build, then run the whole test suite (pytest ARGS)
#   tools/run.sh bench          build, then run the benchmarks
#
# The interpreter is the first CPython 3.12 or newer found: $PYTHON, then
# python3.13 / python3.12 on PATH, then pyenv's installed versions, then
# /usr/bin/python3.13.  Settings read from the environment:
#   PYTHON              the interpreter to use
#   MENSORIUM_SANITIZE  ON: build with AddressSanitizer and UBSan and run under them
#   MENSORIUM_WERROR    ON: compiler warnings are errors
#   NUMPY_RUNTIME       a NumPy requirement to test against (e.g. "numpy<2"), or "none"
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
action=${1:-}
[ $# -gt 0 ] && shift
case "$action" in
  tour|test|bench) ;;
  *) echo "usage: tools/run.sh tour|test|bench [pytest arguments]" >&2; exit 2 ;;
esac

suitable() {
  "$1" -c 'import sys; sys.exit(0 if sys.implementation.name == "cpython" and sys.version_info >= (3, 12) else 1)' \
    >/dev/null 2>&1
}

find_python() {
  if [ -n "${PYTHON:-}" ]; then
    if suitable "$PYTHON"; then echo "$PYTHON"; return 0; fi
    echo "PYTHON=$PYTHON is not a CPython 3.12 or newer" >&2
    return 1
  fi
  local candidate
  for candidate in python3.13 python3.12; do
    if command -v "$candidate" >/dev/null 2>&1 && suitable "$candidate"; then
      command -v "$candidate"; return 0
    fi
  done
  if command -v pyenv >/dev/null 2>&1; then
    local pyroot
    pyroot=$(pyenv root)
    for candidate in $(ls -d "$pyroot"/versions/3.1[2-9]* 2>/dev/null | sort -rV); do
      if suitable "$candidate/bin/python"; then echo "$candidate/bin/python"; return 0; fi
    done
  fi
  if suitable /usr/bin/python3.13; then echo /usr/bin/python3.13; return 0; fi
  cat >&2 <<'MSG'
mensorium needs CPython 3.12 or newer, and none was found.
Install one, for example:
  apt-get install python3.13 python3.13-venv python3.13-dev     (Debian/Ubuntu)
  pyenv install 3.12                                          (pyenv)
or point PYTHON at an existing interpreter: PYTHON=/path/to/python3.12 tools/run.sh test
MSG
  return 1
}

python=$(find_python)
version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
sanitize=${MENSORIUM_SANITIZE:-OFF}
tag="py$version"
[ "$sanitize" = "ON" ] && tag="$tag-asan"
venv="$root/build/venv-$tag"
echo "== mensorium: $python (CPython $version), environment build/venv-$tag"

if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
vpy="$venv/bin/python"
pip_quiet() { "$vpy" -m pip install --disable-pip-version-check -q "$@"; }

# Build requirements (NumPy's headers come from NumPy 2), then the module.
pip_quiet "scikit-build-core>=0.9" "numpy>=2" pytest
MENSORIUM_SANITIZE=$sanitize pip_quiet --no-build-isolation -C "build-dir=$root/build/cmake-$tag" "$root"

case "${NUMPY_RUNTIME:-}" in
  "") ;;
  none) "$vpy" -m pip uninstall -q -y numpy ;;
  *) pip_quiet "${NUMPY_RUNTIME}" ;;
esac

run() {
  if [ "$sanitize" = "ON" ]; then
    # The interpreter is not instrumented: load the sanitizer runtime first.
    # Leaks of the interpreter itself are not ours to report.
    LD_PRELOAD="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)" \
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$@"
  else
    "$@"
  fi
}

cd "$root"
case "$action" in
  tour) run "$vpy" examples/tour.py ;;
  test)
    # The table of array borrows is plain C++ that Python code cannot drive
    # into a conflict: its check program runs first.
    "${CXX:-g++}" -std=c++20 -Wall -Wextra -Werror -Isrc tests/array_borrows_check.cpp \
      src/linalg/array_borrows.cpp -o "build/array_borrows_check-$tag"
    "build/array_borrows_check-$tag"
    run "$vpy" -m pytest -q "$@" ;;
  bench) run "$vpy" benchmarks/bench.py "$@" ;;
esac
