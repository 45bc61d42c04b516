#!/usr/bin/env bash
# The installed package: `cmake --install` into a fresh prefix gives bin/reda, a man page that
# man renders without a warning, and a bash completion; both name every option --help lists.
# Usage: package_test.sh BUILD_DIR. Exit 77 (skipped) when man is not installed.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/reda-package-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
reda=$prefix/bin/reda
page=$prefix/share/man/man1/reda.1
completion=$prefix/share/bash-completion/completions/reda
for f in "$reda" "$page" "$completion"; do [ -f "$f" ] || fail "not installed: $f"; done
[ -x "$reda" ] || fail "not executable: $reda"
"$reda" --version | grep -q '^reda [0-9]' || fail "the installed reda does not run"

# The options as --help lists them.
mapfile -t options < <("$reda" --help | grep -oE '^  (-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
[ "${#options[@]}" -ge 9 ] || fail "--help lists only: ${options[*]}"

mapfile -t systems < <("$reda" --help | sed -n '/--system=NAME/,/--drive/p' |
  grep -oE '^ {27}[a-z0-9]+' | tr -d ' ')
[ "${#systems[@]}" -ge 2 ] || fail "--help lists only the systems: ${systems[*]}"

# The completion offers every option, then each one's values in both spellings, abbreviated too.
# shellcheck source=/dev/null
source "$completion"
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  _reda
  echo "${COMPREPLY[*]}"
}
offered=$(complete_line "reda --")
for option in "${options[@]}"; do
  [[ " $offered " == *" $option"[=\ ]* ]] || fail "the completion does not offer $option: $offered"
done
for line in "reda --system=" "reda --system " "reda --sys=" "reda --ui=plain --sy "; do
  [ "$(complete_line "$line")" = "${systems[*]}" ] ||
    fail "'$line' completes to '$(complete_line "$line")', not '${systems[*]}'"
done
[ "$(complete_line "reda --ui=p")" = plain ] || fail "--ui=p does not complete to plain"
[ "$(complete_line "reda --drive=C=/tmp,cd")" = "/tmp,cdrom" ] ||
  fail "--drive=C=/tmp,cd completes to '$(complete_line "reda --drive=C=/tmp,cd")'"

if ! command -v man >/dev/null; then
  echo "man is not installed (apt-get install man-db): the man page is not checked"
  exit 77
fi
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l $page warns: $warnings"
# Rendered text joins what the source spells with escapes (\-\-system).
rendered=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
for section in OPTIONS "USING THE PROGRAM" "THE WINDOW" "DRIVES AND SHORT NAMES" "EXIT STATUS" \
  EXAMPLES; do
  grep -q "^$section" <<<"$rendered" || fail "the man page has no section $section"
done
for word in "${options[@]}" "${systems[@]}"; do
  grep -qe "$word" <<<"$rendered" || fail "the man page does not name $word"
done

echo "installed and checked: $prefix"
