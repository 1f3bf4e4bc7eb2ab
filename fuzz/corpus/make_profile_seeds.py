#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of the game's profile files (users.id,
last_logged_user.dat, user.dat, the high-score files) and of the internet shortcut reader:
small valid files and a few damaged ones. Run from anywhere; the files land in the folders
beside this script.

    python3 fuzz/corpus/make_profile_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = b"tovek::io::Stream" + struct.pack("<i", 2)


def save(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def i32(value):
    return struct.pack("<i", value)


def text(value):
    raw = value.encode("latin-1")
    return i32(len(raw)) + raw


def users(next_folder, entries):
    out = HEADER + i32(next_folder) + i32(len(entries))
    for name, folder in entries:
        out += text(name) + text(folder)
    return out


def hints(values):
    return HEADER + i32(0) + i32(len(values)) + b"".join(text(v) for v in sorted(values))


def row(name, days, money, flag):
    return i32(0) + text(name) + i32(days) + i32(money) + bytes([1 if flag else 0])


def scores(rows, marker=False):
    out = HEADER + (i32(-2) if marker else b"") + i32(len(rows))
    return out + b"".join(row(*r) for r in rows)


# ---- users.id ---------------------------------------------------------------------------
two = users(2, [("Ann", "0"), ("Bo", "1")])
save("users_id", "empty_list", users(0, []))
save("users_id", "two_users", two)
save("users_id", "next_past_disk", users(40, [("Ann", "13"), ("Bo", "39")]))
save("users_id", "cut", two[:-3])
save("users_id", "huge_count", HEADER + i32(5) + i32(0x7FFFFFFF))
save("users_id", "folder_dotdot", users(3, [("Ann", "0"), ("Eve", "..")]))
save("users_id", "folder_empty", users(3, [("Eve", "")]))
save("users_id", "folder_7a", users(9, [("Eve", "7a")]))
save("users_id", "next_below_user", users(1, [("Ann", "0"), ("Bo", "5")]))
save("users_id", "shared_folder", users(2, [("Ann", "0"), ("Bo", "0")]))
save("users_id", "legacy_no_header", i32(1) + i32(1) + text("Ann") + text("0"))

# ---- last_logged_user.dat ---------------------------------------------------------------
save("last_logged_user", "name", HEADER + text("Ann"))
save("last_logged_user", "empty_name", HEADER + i32(0))
save("last_logged_user", "minus_one", HEADER + i32(-1))
save("last_logged_user", "long_length", HEADER + i32(50) + b"Ann")
save("last_logged_user", "header_only", HEADER)
save("last_logged_user", "cut_header", HEADER[:10])

# ---- user.dat ---------------------------------------------------------------------------
save("user_dat", "no_hints", hints([]))
save("user_dat", "two_hints", hints(["buy_water", "shop"]))
save("user_dat", "cut", hints(["buy_water", "shop"])[:-2])
save("user_dat", "huge_count", HEADER + i32(0) + i32(1 << 30))
save("user_dat", "negative_count", HEADER + i32(0) + i32(-3))

# ---- high scores --------------------------------------------------------------------------
some = [("Ann", 5, 300, False), ("Bo", 6, 100, True), ("Cy", 9, 0, False)]
save("high_scores", "three_rows", scores(some))
save("high_scores", "marker", scores(some, marker=True))
save("high_scores", "twelve_unsorted", scores([("p%d" % i, 20 - i, i, False) for i in range(12)]))
save("high_scores", "empty", scores([]))
save("high_scores", "cut", scores(some)[:-2])
save("high_scores", "huge_count", HEADER + i32(0x40000000))
save("high_scores", "long_name", HEADER + i32(1) + i32(0) + i32(1000) + b"x")

# ---- internet shortcuts ---------------------------------------------------------------------
save("url_shortcut", "play_empty", "[InternetShortcut]\r\nURL=\r\n")
save("url_shortcut", "website", "[InternetShortcut]\r\nURL=https://harvora.example.org/\r\n")
save("url_shortcut", "http_lower", "[InternetShortcut]\nurl= http://x.example \n")
save("url_shortcut", "no_url", "[InternetShortcut]\r\nIconIndex=0\r\n")
save("url_shortcut", "two_urls", "URL=https://a.example/\nURL=https://b.example/\n")
save("url_shortcut", "control_char", "URL=https://a\x01b.example\r\n")
