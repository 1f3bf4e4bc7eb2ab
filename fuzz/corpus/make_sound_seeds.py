#!/usr/bin/env python3
"""Writes the seed inputs of the sound file fuzz targets: small valid WAV, sound cache and AU
files and a few damaged ones. Run from anywhere; the files land beside this script.

    python3 fuzz/corpus/make_sound_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def save(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def chunk(tag, body, pad=False):
    out = tag + struct.pack("<I", len(body)) + body
    if pad and len(body) % 2:
        out += b"\0"
    return out


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(channels, rate, bits, tag=1):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits))


samples = struct.pack("<8h", 0, 1000, 2000, 3000, -1000, -2000, 32767, -32768)
save("sound_wave", "mono16", riff(fmt(1, 22050, 16), chunk(b"data", samples)))
save("sound_wave", "stereo8", riff(fmt(2, 8000, 8), chunk(b"data", bytes(range(0, 256, 16)))))
save("sound_wave", "no_fmt", riff(chunk(b"data", samples)))
save("sound_wave", "padded_list", riff(fmt(1, 11025, 16), chunk(b"LIST", b"abc", True), chunk(b"data", samples)))
dep_path = b"sounds\\click.ogg"
cache = riff(fmt(1, 22050, 16),
             chunk(b"dep ", struct.pack("<H", len(dep_path)) + dep_path + b"\0" * 8),
             chunk(b"xor ", b"\x3b"),
             chunk(b"data", bytes(b ^ 0x3B for b in samples)))
save("sound_wave", "cache", cache)
save("sound_wave", "float", riff(fmt(1, 22050, 32, 3), chunk(b"data", samples)))
save("sound_wave", "huge_data", riff(fmt(1, 22050, 16)) + b"data" + struct.pack("<I", 0xFFFFFFF0) + samples)
save("sound_wave", "cut", riff(fmt(1, 22050, 16), chunk(b"data", samples))[:30])


def au(offset, size, encoding, rate, channels, data):
    head = b".snd" + struct.pack(">5I", offset, size, encoding, rate, channels)
    return head + b"\0" * (offset - len(head)) + data


save("sound_au", "mulaw", au(24, 8, 1, 8000, 1, bytes([0, 127, 128, 239, 255, 1, 2, 3])))
save("sound_au", "linear8", au(32, 4, 2, 11025, 2, b"\x00\x7f\x80\xff"))
save("sound_au", "unknown_size", au(24, 0xFFFFFFFF, 2, 8000, 1, b"abcdef"))
save("sound_au", "past_end", au(24, 1000, 1, 8000, 1, b"abcdef"))
save("sound_au", "linear16", au(24, 4, 3, 8000, 1, b"abcd"))
save("sound_au", "offset_beyond", au(24, 4, 2, 8000, 1, b"abcd")[:8] + struct.pack(">I", 0x7FFFFFF0) + b"abcd")
save("sound_au", "header_only", b".snd")
