# bash completion for reda: its options, abbreviated or not, and their values, given after '=' or
# as the next word.

_reda_options=(--system= --drive= --no-auto-drives --share= --ui= --trace= --answer= --codepage=
  --help --version)

# The one long option that $1 (a name or an abbreviation, without '=') names; none if ambiguous.
_reda_option_named() {
  local o found=()
  for o in "${_reda_options[@]}"; do
    o=${o%=}
    [[ $o == "$1" ]] && { echo "$o"; return; }
    [[ $o == "$1"* ]] && found+=("$o")
  done
  ((${#found[@]} == 1)) && echo "${found[0]}"
}

# The values of option $1 that start with $2.
_reda_values() {
  local option=$1 value=$2
  case $option in
    --system) compgen -W "win31 win95 win98 winme nt4" -- "$value" ;;
    --ui) compgen -W "auto window plain" -- "$value" ;;
    --answer) compgen -W "ask yes no" -- "$value" ;;
    --codepage) compgen -W "1252 1250 1251 1253 1254 1257 932 936 949 950 utf-8" -- "$value" ;;
    --trace) compgen -f -- "$value" ;;
    --drive)
      if [[ $value =~ ^([A-Za-z]=.*,)(.*)$ ]]; then
        compgen -P "${BASH_REMATCH[1]}" -W "fixed removable cdrom network ram" -- "${BASH_REMATCH[2]}"
      elif [[ $value =~ ^([A-Za-z]=)(.*)$ ]]; then
        compgen -P "${BASH_REMATCH[1]}" -S / -d -- "${BASH_REMATCH[2]}"
      fi
      ;;
    --share)
      [[ $value =~ ^([^=]*=)(.*)$ ]] && compgen -P "${BASH_REMATCH[1]}" -S / -d -- "${BASH_REMATCH[2]}"
      ;;
  esac
}

_reda() {
  # The whole word up to the cursor: bash splits words at '=' and ':', reda's values hold both.
  local line=${COMP_LINE:0:COMP_POINT}
  local cur=${line##*[[:space:]]}
  local -a before
  read -ra before <<<"${line:0:${#line}-${#cur}}"
  local prev=${before[${#before[@]}-1]}
  local option prefix="" candidates

  if [[ $cur == --*=* ]]; then
    option=$(_reda_option_named "${cur%%=*}")
    [[ -n $option ]] && candidates=$(_reda_values "$option" "${cur#*=}") && prefix="${cur%%=*}="
  elif [[ $prev == --* && $prev != *=* ]] && option=$(_reda_option_named "$prev") &&
    [[ " ${_reda_options[*]} " == *" $option= "* ]]; then
    candidates=$(_reda_values "$option" "$cur")
  else
    candidates=$(compgen -W "${_reda_options[*]} -h" -- "$cur")
  fi

  # bash replaces only what follows the last '=' or ':' of the word.
  local kept=${cur%"${cur##*[=:]}"}
  local c
  COMPREPLY=()
  while IFS= read -r c; do
    [[ -n $c ]] && COMPREPLY+=("${prefix}${c}")
  done <<<"$candidates"
  COMPREPLY=("${COMPREPLY[@]/#"$kept"/}")
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *[=/,] ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -F _reda reda
