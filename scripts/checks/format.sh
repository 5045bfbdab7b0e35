#!/usr/bin/env bash
# Formatting is a check: every C and C++ file in the tree as the project's .clang-format has it, so
# that a diff shows only what changed. `clang-format -i FILE` mends a file this names.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
require_packages clang-format

drift=0
while IFS= read -r file; do
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "format: $file drifts from .clang-format"
        drift=$((drift + 1))
    fi
done < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
echo "format: $drift files drift"
[ "$drift" -eq 0 ]
