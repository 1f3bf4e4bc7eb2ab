#!/usr/bin/env python3
"""Writes the seed inputs of the font fuzz target: small TrueType fonts cut from the DejaVu
faces that the project installs (fonts-dejavu-core and fonts-dejavu-extra), each keeping a
handful of characters with their outlines, metrics, kerning pairs and (in some) hinting
programs. Run from anywhere; the files land in fuzz/corpus/sys_font.

    python3 fuzz/corpus/make_font_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu"


def tables_of(data):
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = data[offset:offset + length]
    return tables


def cmap_of(table):
    """Character -> glyph of the Windows Unicode (3, 1) format 4 subtable."""
    count = struct.unpack(">H", table[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", table[4 + 8 * i:12 + 8 * i])
        if (platform, encoding) != (3, 1) or struct.unpack(">H", table[offset:offset + 2])[0] != 4:
            continue
        sub = table[offset:]
        segments = struct.unpack(">H", sub[6:8])[0] // 2
        ends = struct.unpack(">%dH" % segments, sub[14:14 + 2 * segments])
        starts_at = 16 + 2 * segments
        starts = struct.unpack(">%dH" % segments, sub[starts_at:starts_at + 2 * segments])
        deltas = struct.unpack(">%dh" % segments, sub[starts_at + 2 * segments:starts_at + 4 * segments])
        ranges_at = starts_at + 4 * segments
        ranges = struct.unpack(">%dH" % segments, sub[ranges_at:ranges_at + 2 * segments])
        mapping = {}
        for s in range(segments):
            for code in range(starts[s], ends[s] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    at = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack(">H", sub[at:at + 2])[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                if glyph:
                    mapping[code] = glyph
        return mapping
    raise ValueError("no format 4 Unicode subtable")


def glyph_data(tables, glyph):
    long_loca = struct.unpack(">h", tables["head"][50:52])[0] == 1
    loca = tables["loca"]
    if long_loca:
        start, end = struct.unpack(">II", loca[4 * glyph:4 * glyph + 8])
    else:
        start, end = (2 * v for v in struct.unpack(">HH", loca[2 * glyph:2 * glyph + 4]))
    return tables["glyf"][start:end]


def components(data):
    """Positions and glyphs of the components of a composite glyph."""
    found = []
    if len(data) < 10 or struct.unpack(">h", data[0:2])[0] >= 0:
        return found
    at = 10
    while True:
        flags, glyph = struct.unpack(">HH", data[at:at + 4])
        found.append((at + 2, glyph))
        at += 4 + (4 if flags & 0x0001 else 2)
        if flags & 0x0008:
            at += 2
        elif flags & 0x0040:
            at += 4
        elif flags & 0x0080:
            at += 8
        if not flags & 0x0020:
            return found


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def name_table(family, style):
    records = [(1, family), (2, style), (4, family + " " + style), (6, (family + "-" + style).replace(" ", ""))]
    strings = b""
    entries = b""
    for name_id, text in records:
        encoded = text.encode("utf-16-be")
        entries += struct.pack(">6H", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">3H", 0, len(records), 6 + len(entries)) + entries + strings


def cmap_table(mapping):
    codes = sorted(mapping)
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(mapping[c] - c) & 0xFFFF for c in codes] + [1]
    segments = len(ends)
    search = 2 ** (segments.bit_length() - 1)
    sub = struct.pack(">7H", 4, 0, 0, 2 * segments, 2 * search, search.bit_length() - 1, 2 * segments - 2 * search)
    sub += struct.pack(">%dH" % segments, *ends) + b"\0\0" + struct.pack(">%dH" % segments, *starts)
    sub += struct.pack(">%dH" % segments, *deltas) + struct.pack(">%dH" % segments, *([0] * segments))
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def kern_table(tables, old_to_new):
    if "kern" not in tables:
        return None
    kern = tables["kern"]
    pairs = []
    count = struct.unpack(">H", kern[2:4])[0]
    at = 4
    for _ in range(count):
        length, coverage = struct.unpack(">HH", kern[at + 2:at + 6])
        if coverage >> 8 == 0:
            n = struct.unpack(">H", kern[at + 6:at + 8])[0]
            for i in range(n):
                left, right, value = struct.unpack(">HHh", kern[at + 14 + 6 * i:at + 20 + 6 * i])
                if left in old_to_new and right in old_to_new:
                    pairs.append((old_to_new[left], old_to_new[right], value))
        at += length
    if not pairs:
        return None
    pairs.sort()
    n = len(pairs)
    search = 2 ** (n.bit_length() - 1)
    body = struct.pack(">4H", n, 6 * search, search.bit_length() - 1, 6 * (n - search))
    body += b"".join(struct.pack(">HHh", *p) for p in pairs)
    return struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 6 + len(body), 1) + body


def checksum(data):
    data = pad4(data)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def font_file(tables):
    tags = sorted(tables)
    count = len(tags)
    search = 2 ** (count.bit_length() - 1)
    out = struct.pack(">IHHHH", 0x00010000, count, 16 * search, search.bit_length() - 1, 16 * (count - search))
    offset = 12 + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), checksum(data), offset + len(body), len(data))
        body += pad4(data)
    return out + directory + body


def subset(source, text, hinting=True, kerning=True):
    tables = tables_of(open(os.path.join(FONTS, source), "rb").read())
    mapping = cmap_of(tables["cmap"])
    wanted = [0] + [mapping[ord(c)] for c in text if ord(c) in mapping]
    glyphs = []
    while wanted:
        glyph = wanted.pop(0)
        if glyph in glyphs:
            continue
        glyphs.append(glyph)
        wanted += [g for _, g in components(glyph_data(tables, glyph))]
    old_to_new = {old: new for new, old in enumerate(glyphs)}

    glyf = b""
    loca = []
    for old in glyphs:
        data = bytearray(glyph_data(tables, old))
        for at, component in components(bytes(data)):
            data[at:at + 2] = struct.pack(">H", old_to_new[component])
        loca.append(len(glyf))
        glyf += pad4(bytes(data))
    loca.append(len(glyf))

    metrics_count = struct.unpack(">H", tables["hhea"][34:36])[0]
    hmtx = tables["hmtx"]
    metrics = b""
    for old in glyphs:
        advance = struct.unpack(">H", hmtx[4 * min(old, metrics_count - 1):4 * min(old, metrics_count - 1) + 2])[0]
        if old < metrics_count:
            side = struct.unpack(">h", hmtx[4 * old + 2:4 * old + 4])[0]
        else:
            at = 4 * metrics_count + 2 * (old - metrics_count)
            side = struct.unpack(">h", hmtx[at:at + 2])[0]
        metrics += struct.pack(">Hh", advance, side)

    head = bytearray(tables["head"])
    head[8:12] = b"\0\0\0\0"  # checksum adjustment
    head[50:52] = struct.pack(">h", 1)  # long offsets
    hhea = bytearray(tables["hhea"])
    hhea[34:36] = struct.pack(">H", len(glyphs))
    maxp = bytearray(tables["maxp"])
    maxp[4:6] = struct.pack(">H", len(glyphs))

    family = "DejaVu Cut"
    out = {
        "head": bytes(head), "hhea": bytes(hhea), "maxp": bytes(maxp), "OS/2": tables["OS/2"],
        "hmtx": metrics, "loca": struct.pack(">%dI" % len(loca), *loca), "glyf": glyf,
        "cmap": cmap_table({ord(c): old_to_new[mapping[ord(c)]] for c in text if ord(c) in mapping}),
        "post": struct.pack(">I", 0x00030000) + tables["post"][4:32], "name": name_table(family, "Book"),
    }
    if hinting:
        for tag in ("cvt ", "fpgm", "prep", "gasp"):
            if tag in tables:
                out[tag] = tables[tag]
    kern = kern_table(tables, old_to_new) if kerning else None
    if kern:
        out["kern"] = kern
    return font_file(out)


def save(name, data):
    folder = os.path.join(HERE, "sys_font")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


save("sans_hinted_kerned.ttf", subset("DejaVuSans.ttf", "AVTog0 .\u00e9\u20ac"))
save("sans_plain.ttf", subset("DejaVuSans.ttf", "Ag", hinting=False, kerning=False))
save("mono.ttf", subset("DejaVuSansMono.ttf", "Ag0\u00e9", kerning=False))
save("serif_bold_kerned.ttf", subset("DejaVuSerif-Bold.ttf", "AVWAYo.", hinting=False))
save("sans_oblique_accents.ttf", subset("DejaVuSans-Oblique.ttf", "\u00e9\u00e8\u00c5g"))
whole = subset("DejaVuSans.ttf", "AV")
save("cut_in_glyphs.ttf", whole[:len(whole) * 3 // 4])
save("only_the_directory.ttf", whole[:12 + 16 * 12])
