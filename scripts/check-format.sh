#!/usr/bin/env bash
# Lists the C++ sources that clang-format (the root .clang-format) would change;
# exits 1 when there are any. `scripts/check-format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=${1:-}
bad=0
while IFS= read -r f; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        if [ "$fix" = "--fix" ]; then
            clang-format -i "$f"
        else
            echo "$f"
            bad=1
        fi
    fi
done < <(git ls-files '*.cpp' '*.h')
exit $bad
