#!/usr/bin/env bash
# Sets up everything the tests need and runs them: the style check, the
# plain build, then the same tests built with AddressSanitizer and UBSan,
# then a short run of every fuzz target and the corpus digests.
# BRICKLORE_JOBS=N (default: every core) is what every stage may use: the
# builds, ctest's parallel tests, the fuzz targets' build and the digest
# builds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-deps.sh"

jobs="${BRICKLORE_JOBS:-$(nproc)}"
export BRICKLORE_JOBS="$jobs"
status=0
# The style first: it takes seconds, and a file out of style fails the run
# but does not stop the tests.
echo "== style"
if ! "$root/scripts/format.sh" --check --all; then
  status=1
fi
for kind in plain sanitize; do
  echo "== $kind build"
  "$root/scripts/build.sh" "$kind"
  echo "== $kind tests"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  if ! (cd "$root/build/$kind" && ctest --output-on-failure -j "$jobs"); then
    status=1
  fi
done
# Every fuzz target for a short, fixed time on its checked-in seeds alone,
# under the sanitizers: a target that no longer builds, or an input that
# crashes at once, fails the run.  Longer runs are by hand (README).
echo "== fuzz targets"
if ! FUZZ_WORK="$root/build/fuzz-ci" "$root/scripts/fuzz.sh" --fresh all \
    "${BRICKLORE_FUZZ_SECONDS:-5}"; then
  status=1
fi
echo "== corpus digests (gcc release, gcc and clang at -O0 and -O2)"
if ! "$root/scripts/corpus-digests.sh"; then
  status=1
fi
exit $status
