#!/usr/bin/env bash
# Prints, one a line, what the bash completion COMPLETION offers for the command line WORDS...
# (the last word is the one being completed; give '' to complete a new word).
#   complete.sh COMPLETION battlefx play ac_
set -u  # not -e: compgen answers 1 when nothing matches
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_battlefx
printf '%s\n' "${COMPREPLY[@]}"
