#!/bin/sh
# Runs a test command with per-user folders of its own: the data, settings and cache folders
# ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME) lie in a fresh folder under the run's
# temporary folder ($TMPDIR), which goes when the command ends. So what a test writes without
# naming a folder (the log of a test program or of a tool it runs, the dump of a death test's
# crash, a font cache) stays below the run's temporary folder, never in the home of whoever
# runs the tests. Exit code: the command's.
#
#   own_home.sh build/debug/tests/foundation/test_foundation --gtest_brief=1
home=$(mktemp -d "${TMPDIR:-/tmp}/harvora-test-home.XXXXXX") || exit 1
XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "$@"
status=$?
rm -rf "$home"
exit "$status"
