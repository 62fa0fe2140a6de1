#!/usr/bin/env bash
# The code is formatted as .clang-format says, by the clang-format major version the code was
# formatted with; another version formats some lines otherwise, so the check is skipped there.
#   format_check.sh CLANG_FORMAT EXPECTED_MAJOR FILE...
set -euo pipefail
clang_format=$1 expected=$2
shift 2
major=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p' | head -1)
if [ "$major" != "$expected" ]; then
  echo "skipped: this is clang-format $major; the code is formatted with clang-format $expected"
  exit 77
fi
exec "$clang_format" --dry-run --Werror "$@"
