#!/usr/bin/env python3
"""Plays input into an X display (a virtual one, Xvfb) as a person would, through the XTEST
extension, and takes pictures of it: what the CPU-share script uses to walk the program from its
main menu into a farm day. Every command names the display in DISPLAY.

    x11_input.py window TITLE             # "x y width height" of the first window whose title starts so
    x11_input.py click X Y                # a left click at (X, Y) of the screen
    x11_input.py move X Y
    x11_input.py type TEXT                # characters (letters, digits, space)
    x11_input.py key NAME                 # one key by its X name: Return, Escape, space, F ...
    x11_input.py shot FILE.png            # the whole screen as a PNG picture
    x11_input.py find R G B X0 Y0 X1 Y1   # "x0 y0 x1 y1": where pixels of that colour lie in the area
    x11_input.py spot X0 Y0 X1 Y1         # "x y": the middle of the light grey disc of the area
                                          # (the place a hint lights up on a picture turned grey)
    x11_input.py tail R G B X0 Y0 X1 Y1   # "x y": where the tail of the box of that colour in the
                                          # area points, a little past its tip (a hint's balloon)

Needs libX11 and libXtst (both come with SDL's X11 support); nothing else.
"""
import ctypes
import ctypes.util
import struct
import sys
import time
import zlib


def load(name):
    path = ctypes.util.find_library(name)
    if path is None:
        sys.exit(f"x11_input: lib{name} is not installed")
    return ctypes.CDLL(path)


xlib = load("X11")
xtst = load("Xtst")

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_ulong)]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the picture needs them.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def open_display():
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("x11_input: cannot open the display named in DISPLAY")
    return display


def children(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    if not xlib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                           ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        xlib.XFree(kids)
    return found


def find_window(display, window, title):
    name = ctypes.c_char_p()
    if xlib.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
        matches = name.value.decode("utf-8", "replace").startswith(title)
        xlib.XFree(name)
        if matches:
            return window
    for child in children(display, window):
        found = find_window(display, child, title)
        if found:
            return found
    return 0


def window_rect(display, title):
    root = xlib.XDefaultRootWindow(display)
    window = find_window(display, root, title)
    if not window:
        return None
    r = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    xlib.XGetGeometry(display, window, ctypes.byref(r), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                      ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
    sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    xlib.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(sx), ctypes.byref(sy), ctypes.byref(child))
    return sx.value, sy.value, w.value, h.value


def move(display, x, y):
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    xlib.XFlush(display)


def click(display, x, y):
    move(display, x, y)
    time.sleep(0.05)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xlib.XFlush(display)
    time.sleep(0.05)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    xlib.XFlush(display)


def button(display, down):
    """The left button pressed (down) or let go where the pointer is."""
    xtst.XTestFakeButtonEvent(display, 1, 1 if down else 0, 0)
    xlib.XFlush(display)


def key(display, name):
    code = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(name.encode()))
    if code == 0:
        sys.exit(f"x11_input: no key for {name!r}")
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xlib.XFlush(display)
    time.sleep(0.03)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    xlib.XFlush(display)
    time.sleep(0.03)


def type_text(display, text):
    for character in text:
        key(display, "space" if character == " " else character)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def capture(display, area=None):
    """The whole screen, or its area (x, y, width, height): width, height, bytes a row, and its
    pixels (blue, green, red, unused)."""
    root = xlib.XDefaultRootWindow(display)
    if area is None:
        r = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        xlib.XGetGeometry(display, root, ctypes.byref(r), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                          ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        area = (0, 0, w.value, h.value)
    image = xlib.XGetImage(display, root, area[0], area[1], area[2], area[3], ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("x11_input: the screen could not be read")
    info = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    if info.bits_per_pixel != 32:
        sys.exit(f"x11_input: a screen of {info.bits_per_pixel} bits a pixel is not read")
    width, height, pitch = info.width, info.height, info.bytes_per_line
    data = ctypes.string_at(info.data, pitch * height)
    xlib.XDestroyImage(image)
    return width, height, pitch, data


def pixels(display, area, step=1):
    """(x, y, red, green, blue) of the area (x0, y0, x1, y1) of the screen, every `step` pixels."""
    width, height, pitch, data = capture(display)
    x0, y0, x1, y1 = area
    for y in range(max(y0, 0), min(y1, height), step):
        row = y * pitch
        for x in range(max(x0, 0), min(x1, width), step):
            at = row + x * 4
            yield x, y, data[at + 2], data[at + 1], data[at]


def find(display, colour, area):
    found = [(x, y) for x, y, r, g, b in pixels(display, area) if (r, g, b) == colour]
    if not found:
        return None
    xs = [x for x, _ in found]
    ys = [y for _, y in found]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def spot(display, area):
    # A hint over a screen turned grey lights up its place as a disc of lighter grey.
    lit = [(x, y) for x, y, r, g, b in pixels(display, area, 2) if r == g == b and 120 <= r <= 200]
    if len(lit) < 50:
        return None
    return sum(x for x, _ in lit) // len(lit), sum(y for _, y in lit) // len(lit)


def tail(display, colour, area):
    # The box's rows hold a long run of its colour; the tail's rows, below or above them, a short
    # one. The tail's farthest row is its tip.
    rows = {}
    for x, y, r, g, b in pixels(display, area):
        if (r, g, b) == colour:
            rows.setdefault(y, []).append(x)
    box = [y for y, xs in rows.items() if len(xs) >= 60]
    if not box:
        return None
    top, bottom = min(box), max(box)
    below = [y for y in rows if bottom < y <= bottom + 25]
    if below:
        tip = max(below)
        return sum(rows[tip]) // len(rows[tip]), tip + 10
    above = [y for y in rows if top - 25 <= y < top]
    if above:
        tip = min(above)
        return sum(rows[tip]) // len(rows[tip]), tip - 10
    return None


def shot(display, path, area=None):
    save_png(path, *capture(display, area))


def save_png(path, width, height, pitch, data):
    """A captured picture (see capture) as a PNG file."""
    rows = []
    for row in range(height):
        line = data[row * pitch:row * pitch + width * 4]
        # Blue, green, red, unused in memory: red, green, blue for the picture.
        out = bytearray(width * 3)
        out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(out))
    with open(path, "wb") as f:
        f.write(png(width, height, rows))


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__)
    command = arguments[1]
    display = open_display()
    try:
        if command == "window" and len(arguments) == 3:
            rect = window_rect(display, arguments[2])
            if rect is None:
                return 1
            print(*rect)
        elif command == "click" and len(arguments) == 4:
            click(display, int(arguments[2]), int(arguments[3]))
        elif command == "move" and len(arguments) == 4:
            move(display, int(arguments[2]), int(arguments[3]))
        elif command == "type" and len(arguments) == 3:
            type_text(display, arguments[2])
        elif command == "key" and len(arguments) == 3:
            key(display, arguments[2])
        elif command == "shot" and len(arguments) == 3:
            shot(display, arguments[2])
        elif command == "find" and len(arguments) == 9:
            box = find(display, tuple(int(a) for a in arguments[2:5]), tuple(int(a) for a in arguments[5:9]))
            if box is None:
                return 1
            print(*box)
        elif command == "tail" and len(arguments) == 9:
            point = tail(display, tuple(int(a) for a in arguments[2:5]), tuple(int(a) for a in arguments[5:9]))
            if point is None:
                return 1
            print(*point)
        elif command == "spot" and len(arguments) == 6:
            middle = spot(display, tuple(int(a) for a in arguments[2:6]))
            if middle is None:
                return 1
            print(*middle)
        else:
            sys.exit(__doc__)
    finally:
        xlib.XSync(display, 0)
        xlib.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
