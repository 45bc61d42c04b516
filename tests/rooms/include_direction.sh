#!/usr/bin/env bash
# Includes between rooms (the folders that are libraries of their own) run one way: no two rooms
# include each other, directly or round a longer loop, and the terminal's rooms and the signal
# room keep their order, lowest first:
#   machine/host < machine/signals < terminal/window < terminal/plain, terminal/desktop
#   < terminal/console < terminal/curses < machine/terminal
# (plain and desktop stand side by side and include neither the other). Every offending include
# is named; the exit code is 1 if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# Deepest first, so the first prefix that matches is a file's own room.
mapfile -t rooms < <(grep -l 'add_library' \
  $(find bridge demo launcher machine paths platform win32api -name CMakeLists.txt) |
  xargs -n1 dirname | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2-)

declare -A rank=(
  [machine/host]=0 [machine/signals]=1 [machine/terminal/window]=2 [machine/terminal/plain]=3
  [machine/terminal/desktop]=3 [machine/terminal/console]=4 [machine/terminal/curses]=5
  [machine/terminal]=6)

room_of() {
  local room
  # machine.h and machine.cpp put the machine together from every room; the other headers
  # beside them (profiles, fault plan, ASCII names) are small shared tables below all of them.
  if [[ $1 == machine/*.h && $1 != machine/*/* && $1 != machine/machine.h ]]; then
    echo "machine/*.h"
    return
  fi
  for room in "${rooms[@]}"; do
    if [[ $1 == "$room"/* ]]; then
      echo "$room"
      return
    fi
  done
}

failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS=: read -r file line included; do
  from=$(room_of "$file")
  to=$(room_of "$included")
  [[ -n $from && -n $to && $from != "$to" ]] || continue
  echo "$from $to" >>"$edges"
  if [[ -n ${rank[$from]:-} && -n ${rank[$to]:-} ]] && ((rank[$to] >= rank[$from])); then
    echo "$file:$line: $from includes $included, of $to, which is not below it"
    failed=1
  fi
done < <(grep -rnoE '^#include "[^"]+"' --include='*.h' --include='*.cpp' \
  bridge demo launcher machine paths platform win32api | sed -E 's/#include "([^"]+)"/\1/')

# tsort names the rooms of each loop it finds.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.loops"; then
  echo "includes between rooms form a loop:"
  grep -v 'input contains a loop' "$edges.loops" | sed 's/^tsort: /  /'
  failed=1
fi
rm -f "$edges.loops"
exit "$failed"
