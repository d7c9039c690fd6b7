#!/bin/sh
# Stands in for xdg-open and xdg-email, which Wine's browser bridge starts for
# the addresses the program hands to the shell: appends one line to
# $TREVNIK_OPENER_LOG with its own name and its arguments, separated by tabs,
# in a single write so that openers running at once do not mix their lines.
line=$(basename "$0")
for argument in "$@"; do
    line="$line	$argument"
done
printf '%s\n' "$line" >> "${TREVNIK_OPENER_LOG:?}"
