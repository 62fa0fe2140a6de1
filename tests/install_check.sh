#!/usr/bin/env bash
# Installs the build into a scratch prefix, runs the installed quill on the example board
# and lints the installed manual page.   install_check.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1 version=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
quill=$scratch/prefix/bin/quill
man=$scratch/prefix/share/man/man1/quill.1.gz
[ -x "$quill" ] || { echo "no executable at $quill"; exit 1; }
[ -f "$man" ] || { echo "no manual page at $man"; exit 1; }
[ "$("$quill" --version)" = "quill $version" ] || { echo "wrong version: $("$quill" --version)"; exit 1; }
mkdir "$scratch/board" && cp "$source"/example/* "$scratch/board"/
"$quill" -q -C "$scratch/board"
for f in UPLOAD.WRK DOWNLOAD.WRK BULLET1 BULLET1C; do
  [ -s "$scratch/board/$f" ] || { echo "the installed quill wrote no $f"; exit 1; }
done
for doc in README.md QUILL.DEF.example copyright changelog.gz examples/quill@.service \
    examples/quill@.timer examples/quill-monthly@.service examples/quill-monthly@.timer; do
  [ -f "$scratch/prefix/share/doc/quill/$doc" ] || { echo "no $doc in share/doc/quill"; exit 1; }
done
page=$scratch/quill.1
gzip -dc "$man" > "$page"
grep -q "^\.TH QUILL 1 .*quill $version" "$page" || { echo "the manual names another version"; exit 1; }
if command -v groff > /dev/null; then
  lint=$(groff -man -ww -z "$page" 2>&1)
elif command -v mandoc > /dev/null; then
  lint=$(mandoc -T lint -W warning "$page" 2>&1 || true)
else
  echo "no groff or mandoc to lint the manual page"
  exit 77
fi
[ -z "$lint" ] || { echo "$lint"; exit 1; }
echo "installed and linted: $quill, $man"
