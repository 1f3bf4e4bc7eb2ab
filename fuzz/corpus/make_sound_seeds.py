#!/usr/bin/env python3
"""Writes the seed inputs of the sound file fuzz targets: small valid WAV, sound cache, AU,
MP3 and tracker module files and a few damaged ones, for the sound effects and for the songs
(whose first byte picks the extension the song file gets: 0 wav, 1 ogg, 2 mp3, 3 mod, 4 xm,
5 s3m, 6 it). Ogg Vorbis seeds need an encoder: give the test program that encodes Ogg
(build/debug/tests/framework/media/harvora_test_ogg_encoder) and they are made too. Run from
anywhere; the files land beside this script.

    python3 fuzz/corpus/make_sound_seeds.py [ogg-encoder]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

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


# ---- MP3 ------------------------------------------------------------------------------

def mp3_frame(header, size, main=b""):
    """One frame: the four header bytes, then the side information and main data (zero unless given)."""
    body = bytearray(size - 4)
    body[:len(main)] = main[:size - 4]
    return bytes(header) + bytes(body)


MPEG1_MONO_128 = (0xFF, 0xFB, 0x90, 0xC0)   # 44100 Hz, 417 bytes
MPEG1_STEREO_64 = (0xFF, 0xFB, 0x50, 0x00)  # 44100 Hz joint... plain stereo, 208 bytes
MPEG2_MONO_32 = (0xFF, 0xF3, 0x48, 0xC0)    # 22050 Hz, 104 bytes a frame
MPEG25_MONO_8 = (0xFF, 0xE3, 0x18, 0xC0)    # 11025 Hz
noise = bytes((i * 73 + 41) & 0xFF for i in range(400))
silent = b"".join(mp3_frame(MPEG1_MONO_128, 417) for _ in range(6))
save("mp3_sound", "silent_mono", silent)
save("mp3_sound", "noisy_stereo", b"".join(mp3_frame(MPEG1_STEREO_64, 208, noise[i:]) for i in range(5)))
save("mp3_sound", "mpeg2", b"".join(mp3_frame(MPEG2_MONO_32, 104, noise[i * 3:]) for i in range(8)))
save("mp3_sound", "mpeg25", b"".join(mp3_frame(MPEG25_MONO_8, 144 * 8000 // 11025, noise) for _ in range(4)))
id3 = b"ID3\x03\x00\x00" + bytes([0, 0, 0, 20]) + b"TIT2" + struct.pack(">I", 6) + b"\0\0\0title" + b"\0" * 0
save("mp3_sound", "id3_tag", id3 + b"\0" * (30 - len(id3)) + silent[:417 * 3])
xing = bytearray(mp3_frame(MPEG1_MONO_128, 417))
xing[4 + 17:4 + 17 + 16] = b"Xing" + struct.pack(">II", 3, 100000) + struct.pack(">I", 99999)
save("mp3_sound", "xing_claims_many_frames", bytes(xing) + silent[:417 * 2])
save("mp3_sound", "cut_frame", silent[:417 + 100])
save("mp3_sound", "junk_then_frames", b"\xff\xfb junk" * 8 + silent[:417 * 2])


# ---- Tracker modules --------------------------------------------------------------------

def tiny_mod(channels_tag=b"M.K.", channels=4):
    """Two orders of two-row patterns: a looping square wave, then silence (about 80 ms)."""
    out = b"harvora seed".ljust(20, b"\0")
    for s in range(31):
        if s == 0:
            out += b"\0" * 22 + struct.pack(">HBBHH", 32, 0, 64, 0, 32)
        else:
            out += b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([2, 127]) + bytes([0, 1] + [0] * 126) + channels_tag

    def cell(sample, period, effect, param):
        return bytes([(sample & 0xF0) | ((period >> 8) & 0x0F), period & 0xFF, ((sample & 0x0F) << 4) | effect, param])

    for pattern in range(2):
        for row in range(64):
            for channel in range(channels):
                if row == 0 and channel == 0:
                    out += cell(1, 428, 0xF, 1) if pattern == 0 else cell(0, 0, 0xC, 0)
                elif row == 1 and channel == 0:
                    out += cell(0, 0, 0xD, 0)
                else:
                    out += cell(0, 0, 0, 0)
    return out + bytes([100] * 32 + [156] * 32)


def tiny_xm():
    """One channel, one order of a one-row pattern, one instrument with an 8-bit sample."""
    header = b"Extended Module: " + b"harvora seed".ljust(20, b"\0") + b"\x1a" + b"harvora".ljust(20, b"\0")
    header += struct.pack("<H", 0x0104)
    order = bytes([0] * 256)
    header += struct.pack("<IHHHHHHHH", 20 + 256, 1, 0, 1, 1, 1, 1, 6, 125) + order
    pattern_data = bytes([0x80 | 0x03, 49, 1])  # note C-4, instrument 1
    pattern = struct.pack("<IBHH", 9, 0, 1, len(pattern_data)) + pattern_data
    sample = bytes(((i // 4) % 2) * 100 for i in range(32))
    deltas = bytearray()
    last = 0
    for v in sample:
        deltas.append((v - last) & 0xFF)
        last = v
    instrument = struct.pack("<I", 263) + b"square".ljust(22, b"\0") + b"\0" + struct.pack("<HI", 1, 40)
    instrument += bytes(96) + bytes(48) + bytes(48) + bytes(14) + bytes(2) + bytes(22 - 0)
    instrument = instrument.ljust(263, b"\0")
    sample_header = struct.pack("<IIIBbBBbB", len(deltas), 0, len(deltas), 64, 0, 1, 128, 0, 0) + b"sq".ljust(22, b"\0")
    return header + pattern + instrument + sample_header + bytes(deltas)


def tiny_s3m():
    """Scream Tracker 3: one order of one empty pattern, no instruments."""
    head = b"harvora seed".ljust(28, b"\0") + b"\x1a\x10\0\0"
    head += struct.pack("<HHHHHH", 2, 0, 1, 0, 0x1320, 2) + b"SCRM"
    head += bytes([64, 6, 125, 48, 0, 0]) + bytes(8) + struct.pack("<H", 0)
    head += bytes([0, 8] + [255] * 30)  # channel settings
    orders = bytes([0, 255])
    pattern_offset_at = len(head) + len(orders)
    pattern_at = (pattern_offset_at + 2 + 15) // 16 * 16
    out = head + orders + struct.pack("<H", pattern_at // 16)
    out = out.ljust(pattern_at, b"\0")
    pattern = bytes([0x20 | 0x01, 0x40, 1]) + bytes([0] * 64)
    return out + struct.pack("<H", len(pattern) + 2) + pattern


def tiny_it():
    """Impulse Tracker header with one order and no pattern data."""
    head = b"IMPM" + b"harvora seed".ljust(26, b"\0") + struct.pack("<H", 0x1004)
    head += struct.pack("<HHHHHHHH", 2, 0, 0, 0, 0x0214, 0x0200, 0x0009, 0)
    head += bytes([128, 48, 6, 125, 128, 0]) + struct.pack("<HII", 0, 0, 0)
    head += bytes([32] * 64) + bytes([64] * 64)
    return head + bytes([255, 255])


save("song_file", "mod_square", b"\x03" + tiny_mod())
save("song_file", "mod_six_channels", b"\x03" + tiny_mod(b"6CHN", 6))
save("song_file", "xm_square", b"\x04" + tiny_xm())
save("song_file", "s3m_empty", b"\x05" + tiny_s3m())
save("song_file", "it_header", b"\x06" + tiny_it())
save("song_file", "mod_named_wav", b"\x00" + tiny_mod())
save("song_file", "wav_stream", b"\x00" + riff(fmt(2, 22050, 16), chunk(b"data", samples * 8)))
save("song_file", "wav_eight_bit", b"\x00" + riff(fmt(1, 8000, 8), chunk(b"data", bytes(range(0, 256, 4)))))
save("song_file", "mp3_stream", b"\x02" + silent)
save("song_file", "mp3_noise", b"\x02" + b"".join(mp3_frame(MPEG1_STEREO_64, 208, noise[i:]) for i in range(5)))


# ---- Ogg Vorbis (with the encoder given) ---------------------------------------------------

def ogg(encoder, channels, rate, frames, hz):
    pcm = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hz * (i // channels) / rate)))
                   for i in range(frames * channels))
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "in.raw")
        out = os.path.join(folder, "out.ogg")
        with open(raw, "wb") as f:
            f.write(pcm)
        subprocess.run([encoder, str(channels), str(rate), raw, out], check=True)
        with open(out, "rb") as f:
            return f.read()


if len(sys.argv) > 1:
    encoder = sys.argv[1]
    mono = ogg(encoder, 1, 8000, 800, 440)
    stereo = ogg(encoder, 2, 11025, 3000, 660)
    save("ogg_sound", "mono", mono)
    save("ogg_sound", "stereo", stereo)
    save("ogg_sound", "cut_in_audio", stereo[:len(stereo) * 2 // 3])
    save("ogg_sound", "headers_only", stereo[:stereo.find(b"OggS", 200)])
    last = stereo.rfind(b"OggS")
    page = bytearray(stereo[last:])
    page[6:14] = struct.pack("<q", 1 << 26)  # claims 67 million frames
    page[22:26] = b"\0\0\0\0"
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    page[22:26] = struct.pack("<I", crc)
    save("ogg_sound", "last_page_lies", stereo[:last] + bytes(page))
    save("song_file", "ogg_stream", b"\x01" + mono)
