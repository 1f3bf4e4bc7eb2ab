#!/usr/bin/env python3
"""Checks the game folder the build made in both layouts: as built (archives), and with the
stage trees also copied loose beside the archives (what HARVORA_CONTENT_LOOSE makes).

    tests/content/validate.py <build folder> <contentcheck program>
"""
import os
import shutil
import subprocess
import sys
import tempfile

SHIPPED = ("main.pak", "xml.pak", "play.url", "website.url", "config", "licenses", "data")


def check(program, folder, *options):
    run = subprocess.run([program, *options, folder], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"contentcheck {' '.join(options)} {folder} failed:\n{run.stderr}")


def main():
    build, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    game = os.path.join(build, "game")
    loose_build = os.path.isfile(os.path.join(build, "content", "loose.stamp"))
    check(program, game, *(["--loose"] if loose_build else []))
    with tempfile.TemporaryDirectory() as temp:
        for name in SHIPPED:
            source = os.path.join(game, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(temp, name))
            elif os.path.isfile(source):
                shutil.copy2(source, temp)
        for stage in ("pak-main", "pak-xml"):
            shutil.copytree(os.path.join(build, "content", stage), temp, dirs_exist_ok=True)
        check(program, temp, "--loose")
        # The loose layout is accepted only when asked for.
        if subprocess.run([program, temp], capture_output=True).returncode == 0:
            sys.exit("loose copies passed without --loose")
    print("both layouts pass")


if __name__ == "__main__":
    main()
