#!/usr/bin/env bash
# Formats C++ files by the style in .clang-format.
#
#   scripts/format.sh [--check] [BASE]   the lines a change touched
#   scripts/format.sh [--check] --all    every tracked C++ file
#
# BASE is the commit to compare with (default: where the branch left main,
# or HEAD on main itself); uncommitted changes count too.  --check changes
# nothing and exits 1 when a line is not formatted.  Version 14 of
# clang-format is preferred: another version may format some lines
# differently.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
all=0
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1; shift ;;
    --all) all=1; shift ;;
    *) break ;;
  esac
done

pick() {
  for candidate in "$@"; do
    if command -v "$candidate" >/dev/null 2>&1; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

if [ "$all" = 1 ]; then
  if ! formatter="$(pick clang-format-14 clang-format)"; then
    echo "format.sh: clang-format not found (Debian package clang-format-14)" >&2
    exit 2
  fi
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  if [ "$check" = 1 ]; then
    bad=()
    for file in "${files[@]}"; do
      if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
        bad+=("$file")
      fi
    done
    if [ ${#bad[@]} -eq 0 ]; then
      echo "format.sh: all ${#files[@]} C++ files are formatted"
      exit 0
    fi
    echo "format.sh: ${#bad[@]} C++ files are not formatted (scripts/format.sh --all fixes them):"
    printf '  %s\n' "${bad[@]}"
    exit 1
  fi
  "$formatter" -i "${files[@]}"
  exit 0
fi

base="${1:-}"
if [ -z "$base" ]; then
  base="$(git merge-base HEAD main 2>/dev/null || echo HEAD)"
  [ "$(git rev-parse "$base")" = "$(git rev-parse HEAD)" ] && base=HEAD
fi

if ! formatter="$(pick git-clang-format-14 git-clang-format)"; then
  echo "format.sh: git-clang-format not found (Debian package clang-format-14)" >&2
  exit 2
fi
binary=()
if command -v clang-format-14 >/dev/null 2>&1; then
  binary=(--binary "$(command -v clang-format-14)")
fi

if [ "$check" = 1 ]; then
  out="$("$formatter" "${binary[@]}" --diff --extensions cpp,h "$base" -- 2>&1 || true)"
  case "$out" in
    ""|*"no modified files to format"*|*"did not modify any files"*)
      echo "format.sh: touched lines are formatted"
      exit 0 ;;
  esac
  printf '%s\n' "$out"
  exit 1
fi
"$formatter" "${binary[@]}" --extensions cpp,h "$base" --
