#!/usr/bin/env python3
"""Makes the content again into a temporary folder, with the build's own commands, and checks
that it gives the same bytes as the build made: every file of the stage trees and of the
game folder's content.

The commands are those ninja runs for the target harvora_content; the stage trees and the
game folder of the build are replaced by the temporary ones. The build made its files
earlier, so every file time differs.

    tests/content/reproducible.py <build folder>
"""
import concurrent.futures
import filecmp
import os
import re
import subprocess
import sys
import tempfile
import time

STAGED = ("content/pak-main", "content/pak-xml", "content/work", "content/loose.stamp", "game")


def content_commands(build):
    listed = subprocess.run(["ninja", "-C", build, "-t", "commands", "harvora_content"], check=True,
                            capture_output=True, text=True).stdout.splitlines()
    # The game folder shares its path with the game library's objects (game/CMakeFiles), which
    # the content's checker links: those are the build system's files, never content.
    patterns = [re.compile(re.escape(os.path.join(build, path)) + r"(?!/CMakeFiles/)(?=[/\s\"']|$)")
                for path in STAGED]
    return [line for line in listed if any(p.search(line) for p in patterns)], patterns


def staged_paths(command, roots):
    """The paths under the staged roots that a command names (what it reads or writes there)."""
    tokens = re.split(r"[\s\"'=]+", command)
    return {t.rstrip("/") for t in tokens if any(t == r or t.startswith(r + "/") for r in roots)}


def overlaps(a, b):
    return any(x == y or x.startswith(y + "/") or y.startswith(x + "/") for x in a for y in b)


def make(build, commands, patterns, root):
    """Runs the commands, several at once: a command waits for every earlier command that names
    a path it names, or a folder above or below one (ninja lists them in an order that keeps
    each command after what it needs)."""
    roots = [os.path.join(root, path) for path in STAGED]
    rewritten = []
    for command in commands:
        for path, pattern in zip(STAGED, patterns):
            command = pattern.sub(os.path.join(root, path).replace("\\", "\\\\"), command)
        rewritten.append(command)
    paths = [staged_paths(c, roots) for c in rewritten]
    needs = [{j for j in range(i) if overlaps(paths[i], paths[j])} for i in range(len(rewritten))]

    def run(command):
        return command, subprocess.run(["bash", "-c", command], cwd=build, capture_output=True, text=True)

    done, running, failed = set(), {}, None
    # As many at once as this process may use processors (a run pinned to two gets two).
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        waiting = list(range(len(rewritten)))
        while waiting or running:
            for i in [i for i in waiting if needs[i] <= done] if failed is None else []:
                waiting.remove(i)
                running[pool.submit(run, rewritten[i])] = i
            if not running:
                break
            finished, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in finished:
                i = running.pop(future)
                command, result = future.result()
                if result.returncode != 0 and failed is None:
                    failed = f"failed: {command}\n{result.stdout}{result.stderr}"
                done.add(i)
    if failed is not None:
        sys.exit(failed)


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def main():
    build = os.path.abspath(sys.argv[1])
    commands, patterns = content_commands(build)
    if not any("harvora_pak" in c for c in commands):
        sys.exit("no pack command among the content commands")
    with tempfile.TemporaryDirectory() as again:
        time.sleep(1.1)
        make(build, commands, patterns, again)
        made = files_under(again)
        failures = []
        for name in sorted(made):
            if name.endswith(".bak"):
                failures.append(f"a backup file was left: {name}")
            elif name.endswith(".stamp"):
                continue
            elif not os.path.isfile(os.path.join(build, name)):
                failures.append(f"not made by the build: {name}")
            elif not filecmp.cmp(os.path.join(again, name), os.path.join(build, name), shallow=False):
                failures.append(f"differs from the build's own: {name}")
        for archive in ("game/main.pak", "game/xml.pak"):
            if archive not in made:
                failures.append(f"not made: {archive}")
        if failures:
            sys.exit("\n".join(failures))
        print(f"{len(commands)} content commands, {len(made)} files, the same bytes as the build's")


if __name__ == "__main__":
    main()
