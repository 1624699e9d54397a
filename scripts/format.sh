#!/usr/bin/env bash
# Formats the lines a change touched in C++ files, by the style in
# .clang-format; untouched lines stay as they are.
#
#   scripts/format.sh [--check] [BASE]
#
# BASE is the commit to compare with (default: where the branch left main,
# or HEAD on main itself); uncommitted changes count too.  --check changes
# nothing and exits 1 when a touched line is not formatted.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
base="${1:-}"
if [ -z "$base" ]; then
  base="$(git merge-base HEAD main 2>/dev/null || echo HEAD)"
  [ "$(git rev-parse "$base")" = "$(git rev-parse HEAD)" ] && base=HEAD
fi

formatter=""
for candidate in git-clang-format git-clang-format-14; do
  if command -v "$candidate" >/dev/null 2>&1; then
    formatter="$candidate"
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "format.sh: git-clang-format not found (Debian package clang-format)" >&2
  exit 2
fi

if [ "$check" = 1 ]; then
  out="$("$formatter" --diff --extensions cpp,h "$base" -- 2>&1 || true)"
  case "$out" in
    ""|*"no modified files to format"*|*"did not modify any files"*)
      echo "format.sh: touched lines are formatted"
      exit 0 ;;
  esac
  printf '%s\n' "$out"
  exit 1
fi
"$formatter" --extensions cpp,h "$base" --
