#!/usr/bin/env python3
"""Writes the seed inputs of the movie fuzz target (theora_movie): small Ogg Theora movies made
by the content's movie tool (build/debug/tools/moviegen/testmovie, named on the command line),
among them one with more frames than a key frame spacing, one of a single frame shown again
3000 times, one whose rate the player refuses, and damaged ones. Run from anywhere; the files
land beside this script.

    python3 fuzz/corpus/make_movie_seeds.py build/debug/tools/moviegen/testmovie
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "theora_movie")


def movie(tool, width, height, numerator, denominator, coded, empty):
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "movie.ogv")
        subprocess.run([tool, str(width), str(height), str(numerator), str(denominator), str(coded), str(empty), path],
                       check=True)
        with open(path, "rb") as f:
            return f.read()


def save(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    small = movie(tool, 32, 32, 12, 1, 4, 0)
    save("small", small)
    save("key_frames", movie(tool, 16, 16, 25, 1, 70, 0))
    save("repeated", movie(tool, 16, 16, 120, 1, 1, 3000))
    save("odd_rate", movie(tool, 48, 32, 30000, 1001, 3, 5))
    save("too_fast", movie(tool, 16, 16, 1000, 1, 1, 10))
    save("cut_in_frames", small[: len(small) * 3 // 4])
    save("headers_only", small[:200])
    flipped = bytearray(small)
    flipped[len(flipped) // 2] ^= 0x5A
    save("flipped_byte", bytes(flipped))


if __name__ == "__main__":
    main()
