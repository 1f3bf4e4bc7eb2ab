#!/usr/bin/env python3
"""Writes the seed inputs of the media fuzz targets: small valid files of each format and a
few damaged ones. Run from anywhere; the files land in the folders beside this script.

    python3 fuzz/corpus/make_media_seeds.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def save(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("latin-1"))


# ---- pak archives ---------------------------------------------------------------------

def pak(records, data, end=True, magic=0xBAC04AC0, version=0):
    out = struct.pack("<II", magic, version)
    for name, size in records:
        out += bytes([0, len(name)]) + name.encode("latin-1") + struct.pack("<iQ", size, 0x01D0000000000000)
    if end:
        out += b"\x80"
    out += data
    return bytes(b ^ 0x3B for b in out)


def pak_seeds():
    files = [("readme.txt", b"hello\r\nworld\n"), ("images\\a.png", b"\x89PNG"), ("images\\sub\\b.bin", b"\x00\x01\x02")]
    good = pak([(n, len(d)) for n, d in files], b"".join(d for _, d in files))
    save("pak_archive", "three_files", good)
    save("pak_archive", "empty_archive", pak([], b""))
    save("pak_archive", "no_end_byte", pak([("a", 0), ("b", 0)], b"", end=False))
    save("pak_archive", "negative_size", pak([("a", 1), ("b", -7)], b"ab"))
    save("pak_archive", "past_the_end", pak([("a", 2), ("b", 99999)], b"aa"))
    save("pak_archive", "wrong_magic", pak([("a", 1)], b"a", magic=0x12345678))
    save("pak_archive", "cut_in_record", good[:20])
    save("pak_archive", "odd_wide_read", pak([("w.txt", 3)], b"A\x00B"))


# ---- XML documents ---------------------------------------------------------------------

def xml_seeds():
    save("xml_parser", "manifest", '<?xml version="1.0"?>\n<ResourceManifest>\n  <!-- the menu -->\n'
         '  <Resources id="menu">\n    <SetDefaults path="images" idprefix="IMG_"/>\n'
         '    <Image path="button.png" rows="2" anim="loop" framedelay="5"/>\n'
         '    <Sound path="click.ogg" volume="0.5"/>\n  </Resources>\n</ResourceManifest>\n')
    save("xml_parser", "entities_and_quotes", '<a x="&lt;1&gt;" y=\'2\'>t &amp; "u > v" &foo;<b/><c d="e/"></a>')
    save("xml_parser", "utf8_mark", b"\xEF\xBB\xBF<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>")
    save("xml_parser", "utf16_little", b"\xFF\xFE" + "<a>\u20AC\U0001F600</a>".encode("utf-16-le"))
    save("xml_parser", "utf16_big", b"\xFE\xFF" + "<a x='1'/>".encode("utf-16-be"))
    save("xml_parser", "mismatch", "<a>\n<b>\n</a>")
    save("xml_parser", "cut_in_tag", '<a x="1')
    save("xml_parser", "bad_utf8", b"\xEF\xBB\xBF<a>\xC0\x80\xED\xA0\x80</a>")


# ---- GIF pictures ---------------------------------------------------------------------

def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, nxt = min_size + 1, clear + 2
    table = {}
    bits, count, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, count, out
        bits |= code << count
        count += size
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    put(clear)
    prefix = indices[0]
    for c in indices[1:]:
        if (prefix, c) in table:
            prefix = table[(prefix, c)]
            continue
        put(prefix)
        table[(prefix, c)] = nxt
        nxt += 1
        if nxt > (1 << size) and size < 12:
            size += 1
        if nxt == 4096:
            put(clear)
            table, nxt, size = {}, clear + 2, min_size + 1
        prefix = c
    put(prefix)
    put(end)
    if count:
        out.append(bits & 0xFF)
    blocks = b""
    for i in range(0, len(out), 255):
        chunk = bytes(out[i:i + 255])
        blocks += bytes([len(chunk)]) + chunk
    return blocks + b"\x00"


def gif(width, height, indices, interlaced=False, transparent=None, min_size=2):
    palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + palette + b"\x00\x00\x00"
    out += b"\x21\xFE" + bytes([7]) + b"comment" + b"\x00"
    if transparent is not None:
        out += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    rows = list(range(height))
    if interlaced:
        rows = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
    stream = [indices[y * width + x] for y in rows for x in range(width)]
    return out + bytes([min_size]) + lzw(stream, min_size) + b";"


def gif_seeds():
    pixels = [(x + y) % 4 for y in range(10) for x in range(12)]
    good = gif(12, 10, pixels)
    save("gif_image", "plain", good)
    save("gif_image", "interlaced_transparent", gif(12, 10, pixels, interlaced=True, transparent=2))
    save("gif_image", "long_run", gif(64, 64, [(i // 7) % 4 for i in range(64 * 64)], min_size=3))
    save("gif_image", "cut_in_data", good[:len(good) - 12])
    save("gif_image", "no_picture", good[:6 + 7 + 12] + b";")
    save("gif_image", "bad_code_size", good.replace(b",\x00\x00\x00\x00\x0c\x00\x0a\x00\x00\x02", b",\x00\x00\x00\x00\x0c\x00\x0a\x00\x00\x0d"))


# ---- TGA pictures ---------------------------------------------------------------------

def tga(width, height, depth=32, kind=2, ident=b""):
    out = struct.pack("<BBBHHBHHHHBB", len(ident), 0, kind, 0, 0, 0, 0, 0, width, height, depth, 8) + ident
    for i in range(width * height):
        out += bytes([i & 0xFF, 0x40, 0x80, 0xFF if i % 3 else 0x80])
    return out


def tga_seeds():
    good = tga(5, 4, ident=b"seed")
    save("tga_image", "plain", good)
    save("tga_image", "cut_pixels", good[:40])
    save("tga_image", "depth_24", tga(2, 2, depth=24))
    save("tga_image", "run_length", tga(2, 2, kind=10))
    save("tga_image", "header_only", good[:18])


# ---- PNG pictures ---------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, color_type, depth, rows, palette=None, trns=None, interlaced=False):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0,
                                                              1 if interlaced else 0))
    if palette:
        out += chunk(b"PLTE", palette)
    if trns:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    return out


def adam7(width, height, bytes_per_pixel, pixel):
    passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
    out = b""
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            out += b"\x00" + b"".join(pixel(x, y) for x in xs)
    return out


def png_seeds():
    rgba = b"".join(b"\x00" + bytes(v for x in range(4) for v in (x * 60, y * 80, 100, 255 - x * 40)) for y in range(3))
    save("png_image", "rgba8", png(4, 3, 6, 8, rgba))
    grey16 = b"".join(b"\x00" + b"".join(struct.pack(">H", x * 9000 + y) for x in range(5)) for y in range(2))
    save("png_image", "grey16_transparent", png(5, 2, 0, 16, grey16, trns=struct.pack(">H", 9000)))
    pal = b"".join(b"\x00" + bytes([0x01, 0x23]) for _ in range(2))
    save("png_image", "palette4", png(4, 2, 3, 4, pal, palette=bytes(range(48)), trns=b"\x00\x80"))
    inter = adam7(9, 9, 3, lambda x, y: bytes([x * 20, y * 20, 7]))
    good = png(9, 9, 2, 8, inter, interlaced=True)
    save("png_image", "interlaced_rgb", good)
    save("png_image", "cut_in_data", good[:len(good) - 30])
    save("png_image", "signature_only", good[:8])


# ---- image links ----------------------------------------------------------------------

def link_seeds():
    save("image_link", "crlf", "texture=atlas.tga\r\nrect=2,3,8,4\r\n")
    save("image_link", "blanks", "rect=1 2 3 4\ntexture=atlas.tga\n")
    save("image_link", "outside", "texture=atlas.tga\r\nrect=10,10,8,8")
    save("image_link", "no_texture", "rect=0,0,1,1")
    save("image_link", "missing_texture", "texture=none.tga\r\nrect=0,0,1,1")


# ---- documents whose cost grows with their size -----------------------------------------------
# Each XML reading target gets a deep document (nested well past the 256 levels the reader
# allows, in under 64 KiB) and a wide one (about 60 KiB of sibling elements).

def deep(levels, open_tag, close_tag, head="", tail=""):
    return head + open_tag * levels + close_tag * levels + tail


def wide(item, head="", tail="", size=60 * 1024):
    out = head
    i = 0
    while len(out) < size:
        out += item(i)
        i += 1
    return out + tail


def size_seeds():
    save("xml_parser", "deep", deep(9000, "<d>", "</d>"))
    save("xml_parser", "deep_at_the_limit", deep(256, "<d a=\"1\">", "</d>"))
    save("xml_parser", "wide", wide(lambda i: '<e%d a="%d" b="text &amp; more">t</e%d>\n' % (i, i, i), "<root>\n", "</root>"))
    save("config_file", "deep", deep(5000, '<d v="1">', "</d>", "<root>", "</root>"))
    save("config_file", "deep_at_the_limit", deep(255, '<d v="1">', "</d>", "<root>", "</root>"))
    save("config_file", "wide", wide(lambda i: '  <e%d\r\n    v="%d"/>\r\n' % (i % 997, i),
                                     '<?xml version="1.0" encoding="windows-1251"?>\r\n<root>\r\n', "</root>\r\n"))
    save("property_xml", "deep", deep(5000, '<d\n  position="1; 2"\n>', "</d>", "<root>", "</root>"))
    save("property_xml", "deep_at_the_limit", deep(255, '<d\n  position="1; 2"\n>', "</d>", "<root>", "</root>"))
    save("property_xml", "wide", wide(lambda i: '  <tip.\n    offset="%d; 2"\n  />\n' % i, "<root>\n<tips>\n",
                                      "</tips>\n</root>\n"))
    save("skin_file", "deep", deep(5000, '<d position="1; 2">', "</d>", "<root>", "</root>"))
    save("skin_file", "deep_at_the_limit", deep(255, '<d position="1; 2">', "</d>", "<root>", "</root>"))
    save("skin_file", "wide", wide(lambda i: '<e%d position="%d; 20" color="255; 0; 0">c</e%d>' % (i, i, i),
                                   "<root><menu>", "</menu></root>"))


# ---- skins --------------------------------------------------------------------------------

def skin_seeds():
    save("skin_file", "menu", '<root top="1">\n  <menu>\n    <play position="10; 20" dimensions="80,30" '
         'offset="-3;4" color="255; 0; 0" path="sounds/btn_%state%.ogg"/>\n'
         '    <bad position="5" color="1; 2"/>\n    <caption>Hello</caption>\n  </menu>\n</root>\n')
    save("skin_file", "utf8_texts", b"\xEF\xBB\xBF<root><menu><play x=\"\xC3\xA9\"/><t>\xE2\x82\xAC</t></menu></root>")
    save("skin_file", "names_with_slashes", '<root><a/b position="1; 2"><c x="3"/></b></a></root>')
    save("skin_file", "cut", "<root><menu><play position=\"1;")


# ---- HTTP responses (the first byte picks the piece size) --------------------------------------

def http_seeds():
    ok = "HTTP/1.1 200 OK\r\n"
    save("http_response", "length", "\x00" + ok + "Content-Length: 5\r\n\r\nhello")
    save("http_response", "chunked", "\x07" + ok + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n1;ext=1\r\ne\r\n0\r\n\r\n")
    save("http_response", "until_close", "\xff" + ok + "Server: x\r\n\r\nbody that ends with the connection")
    save("http_response", "not_found", "\x01HTTP/1.1 404 Not Found\r\n\r\n")
    save("http_response", "bad_status", "\x02HTTP/1.0 500 Oops\r\n\r\n")
    save("http_response", "long_header", "\x10" + ok + "X: " + "v" * 8189 + "\r\nContent-Length: 1\r\n\r\nz")
    save("http_response", "header_without_end", "\x40" + ok + "X: " + "v" * 9000)
    save("http_response", "many_headers", "\x80" + ok + ("X: " + "h" * 1000 + "\r\n") * 66 + "\r\n")
    save("http_response", "huge_chunk", "\x03" + ok + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\nab")
    save("http_response", "huge_length", "\x03" + ok + "Content-Length: 99999999999\r\n\r\nab")


# ---- play lists -----------------------------------------------------------------------------

def playlist_file_seeds():
    save("playlist_file", "crlf", "data/music/meadow_theme.mod\r\ndata/music/menu.ogg\r\n\r\n")
    save("playlist_file", "no_final_line_end", "a.ogg\nb.mp3")
    save("playlist_file", "zero_bytes", b"a.ogg\n\0hidden\nb.ogg\n")
    save("playlist_file", "long_line", "x" * 3000 + ".ogg\n")
    # A list over the 64 KiB cap is left to the unit tests: as a seed it would make libFuzzer
    # try inputs that long all the time, each read a character at a time.


pak_seeds()
xml_seeds()
size_seeds()
skin_seeds()
http_seeds()
playlist_file_seeds()
gif_seeds()
tga_seeds()
png_seeds()
link_seeds()
