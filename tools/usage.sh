# shellcheck shell=bash
# Sourced by the scripts that print a usage text, so that the text is written once, in the
# script's header comment: the line that starts "# Usage:" and every comment line after it
# that is indented further ("#   ..."); a plain "#" line or any other line ends it.
# print_usage SCRIPT prints that block of SCRIPT to standard error, without the leading "# ".
print_usage() {
    awk 'in_block && /^#   / { print substr($0, 3); next }
         in_block { exit }
         /^# Usage:/ { in_block = 1; print substr($0, 3) }' "$1" >&2
}
