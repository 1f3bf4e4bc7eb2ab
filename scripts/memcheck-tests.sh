#!/usr/bin/env bash
# Runs CTest entries of the Release test build (build/release-all, which
# scripts/release-tests.sh makes) under valgrind's memcheck, to find values read before they
# are set: the sanitizer build does not look for those, and at -O3 such a read gives whatever
# the stack or the heap held, a different value from run to run. Each entry runs as CTest runs
# it (its command, arguments and environment), with memcheck in front:
#   --track-origins=yes: each report names where the value came from (the stack frame or the
#   allocation that left it unset);
#   --trace-children=no: programs a test starts (the tools it runs, the game program, a death
#   test's child in the threadsafe style) run without memcheck;
#   --child-silent-after-fork=yes: a forked copy of the test program (a death test's child in
#   the fast style, which the crash tests use, and the crash handler's own copy) is not
#   reported: those crash on purpose and copy raw stack memory into their dumps;
#   no --error-exitcode: a forked child's report would change the exit code its death test
#   checks; the log's error summary tells instead;
#   leaks are left to the sanitizer build (./test.sh).
# Reports in system libraries that are not our fault are suppressed in tests/valgrind.supp,
# each with the reason. Memcheck makes a program 20 to 50 times slower: this is no part of CI.
#
#   scripts/memcheck-tests.sh [ctest regex]           # default: every entry
#   JOBS=2 scripts/memcheck-tests.sh '^(foundation|platform)'
#
# Writes memcheck's log of each entry, <entry>.log, and the entry's output, <entry>.output, into
# $MEMCHECK_OUT (default build/release-all/memcheck), prints one line per entry (clean, memcheck
# reports, or the test failed under memcheck: often a deadline that the slower program misses;
# its output says) and ends non-zero when an entry had a report.
# TIMEOUT (seconds, default 3600) bounds each entry.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${HARVORA_RELEASE_TEST_BUILD_DIR:-build/release-all}
jobs=${JOBS:-1}
timeout=${TIMEOUT:-3600}
out=${MEMCHECK_OUT:-$build/memcheck}
regex=${1:-.}

command -v valgrind >/dev/null || { echo "memcheck-tests: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "memcheck-tests: no test build in $build: run scripts/release-tests.sh first" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/harvora-memcheck.XXXXXX")
trap 'rm -rf "$test_tmp"' EXIT

# One script per entry, <entry>.sh, from CTest's own description of the entries.
ctest --test-dir "$build" --show-only=json-v1 -R "$regex" | python3 -c '
import json, shlex, sys
out, tmp, timeout, suppressions, build = sys.argv[1:6]
for test in json.load(sys.stdin)["tests"]:
    name = test["name"]
    # An entry starts its program through tests/support/own_home.sh (per-user folders of its
    # own): that stays in front, and memcheck runs the program.
    home = test["command"][:1] if test["command"] and test["command"][0].endswith("/own_home.sh") else []
    program = test["command"][len(home):]
    # Script checks (the layer check, the install checks) run interpreters, not our code.
    if not program or not program[0].startswith(build + "/"):
        print("memcheck-tests: %s runs no program of the build; left out" % name, file=sys.stderr)
        continue
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    environment = properties.get("ENVIRONMENT", [])
    folder = properties.get("WORKING_DIRECTORY", ".")
    memcheck = ["valgrind", "--tool=memcheck", "--track-origins=yes", "--undef-value-errors=yes",
                "--leak-check=no", "--trace-children=no", "--child-silent-after-fork=yes", "--num-callers=40",
                "--suppressions=" + suppressions, "--log-file=" + out + "/" + name + ".log"]
    command = ["timeout", timeout, "env", "TMPDIR=" + tmp] + environment + home + memcheck + program
    with open(out + "/" + name + ".sh", "w") as script:
        script.write("cd %s || exit 1\n" % shlex.quote(folder))
        script.write("%s >%s 2>&1\n" % (shlex.join(command), shlex.quote(out + "/" + name + ".output")))
        script.write("echo $? >%s\n" % shlex.quote(out + "/" + name + ".status"))
' "$out" "$test_tmp" "$timeout" "$PWD/tests/valgrind.supp" "$(cd "$build" && pwd)"

entries=$(find "$out" -name '*.sh' | sort)
[ -n "$entries" ] || { echo "memcheck-tests: no entry matches '$regex'" >&2; exit 1; }
echo "memcheck-tests: $(wc -l <<<"$entries") entries, $jobs at a time; logs in $out"
xargs -d '\n' -P "$jobs" -n 1 bash <<<"$entries"

reported=0
for script in $entries; do
  name=$(basename "$script" .sh)
  status=$(cat "$out/$name.status" 2>/dev/null || echo "none")
  summary=$(grep -h "ERROR SUMMARY" "$out/$name.log" 2>/dev/null | sed 's/^==[0-9]*== //')
  if grep -q "ERROR SUMMARY: [1-9]" "$out/$name.log" 2>/dev/null; then
    reported=1
    echo "REPORTS   $name: $summary ($out/$name.log)"
  elif [ "$status" = 0 ]; then
    echo "clean     $name"
  elif [ "$status" = 124 ]; then
    echo "TIMEOUT   $name: not done in $timeout s ($out/$name.output)"
  else
    echo "FAILED    $name: exit code $status under memcheck, no report ($out/$name.output)"
  fi
done
exit "$reported"
