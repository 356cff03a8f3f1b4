#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from the repository's .clang-format.
# `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.inl' 2>/dev/null || find . -name '*.h' -o -name '*.cpp')
[ ${#files[@]} -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/vesko-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/vesko-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/vesko-format.$$
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/vesko-format.$$
