#!/usr/bin/env python3
"""Writes the seed inputs of the movie fuzz target (theora_movie): small Ogg Theora movies made
by the test movie tool (build/debug/tools/moviegen/testmovie, named on the command line),
among them one with more frames than a key frame spacing, one of a single frame shown again
3000 times, one whose rate the player refuses, pictures inside larger coded frames (one at the
largest offsets the player takes, and flat ones whose frames are far larger than their pictures
need, which it refuses), and damaged ones. Run from anywhere; the files land beside this
script.

    python3 fuzz/corpus/make_movie_seeds.py build/debug/tools/moviegen/testmovie
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "theora_movie")


def movie(tool, width, height, numerator, denominator, coded, empty, options=()):
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "movie.ogv")
        subprocess.run([tool, *options, str(width), str(height), str(numerator), str(denominator), str(coded),
                        str(empty), path], check=True)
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
    save("framed", movie(tool, 24, 20, 12, 1, 3, 2, ["--frame=288x272", "--offset=255,240"]))
    save("wide_frame", movie(tool, 2048, 2048, 120, 1, 2, 0, ["--frame=262144x2288", "--flat"]))
    save("tall_frame", movie(tool, 16, 16, 12, 1, 2, 0, ["--frame=16x1048560", "--offset=0,1048289", "--flat"]))
    save("flat", movie(tool, 40, 24, 12, 1, 2, 3, ["--frame=64x48", "--offset=8,16", "--flat"]))
    save("cut_in_frames", small[: len(small) * 3 // 4])
    save("headers_only", small[:200])
    flipped = bytearray(small)
    flipped[len(flipped) // 2] ^= 0x5A
    save("flipped_byte", bytes(flipped))


if __name__ == "__main__":
    main()
