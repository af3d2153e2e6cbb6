#!/usr/bin/env python3
"""Draws the launcher's skin bitmaps (PNG, 24-bit) into this folder: python3 draw_skin.py

Window backgrounds 162-166 (845 x 512, one accent colour per tab), tab faces 138-152 (270 x 60:
normal, pressed, hover per tab; the audio tab's are 148, 147, 149), the tab mask 153, the bottom
button faces 154-161 (209 x 71: normal, then pressed-and-hover) and their mask 136. Pure green
(0, 255, 0) in a background is the colour key: those pixels are cut out of the window.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (0, 255, 0)


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


def inside_rounded(x, y, width, height, radius):
    cx = min(max(x, radius), width - 1 - radius)
    cy = min(max(y, radius), height - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


ACCENTS = [(214, 120, 32), (40, 140, 210), (150, 60, 190), (40, 170, 90), (200, 50, 60)]


def background(accent):
    width, height = 845, 512
    top, bottom = (34, 38, 46), (12, 14, 18)
    panel = (226, 228, 232)

    def pixel(x, y):
        if not inside_rounded(x, y, width, height, 28):
            return KEY
        # A notch at the top right: the window's outline is not a rectangle.
        if x > 700 and y < 20:
            return KEY
        if 270 <= x < 846 and 105 <= y < 435:
            edge = x < 273 or y < 108 or y >= 432
            return accent if edge else panel
        if y < 96:
            # The header band with two logo plates (the link areas lie over them).
            if (40 <= x < 230 and 24 <= y < 72) or (600 <= x < 690 and 30 <= y < 70):
                return mix(accent, (255, 255, 255), 0.25 if (x // 8 + y // 8) % 2 else 0.0)
            return mix(accent, top, 0.55)
        return mix(top, bottom, y / height)

    return width, height, pixel


def face(width, height, light, dark, border):
    def pixel(x, y):
        if not inside_rounded(x, y, width, height, 12):
            return (0, 0, 0)
        if not inside_rounded(x, y, width, height, 10):
            return border
        return mix(light, dark, y / height)
    return pixel


def mask(width, height):
    return lambda x, y: (255, 255, 255) if inside_rounded(x, y, width, height, 12) else (0, 0, 0)


def main():
    for i, accent in enumerate(ACCENTS):
        w, h, p = background(accent)
        write_png("%d.png" % (162 + i), w, h, p)
    # Tab faces: normal, pressed, hover, in resource order per tab.
    tabs = [(138, 139, 140), (141, 142, 143), (144, 145, 146), (148, 147, 149), (150, 151, 152)]
    for i, (normal, pressed, hover) in enumerate(tabs):
        accent = ACCENTS[i]
        write_png("%d.png" % normal, 270, 60, face(270, 60, (88, 94, 104), (52, 56, 64), (30, 32, 36)))
        write_png("%d.png" % pressed, 270, 60, face(270, 60, mix(accent, (255, 255, 255), 0.3), accent, (250, 250, 250)))
        write_png("%d.png" % hover, 270, 60, face(270, 60, (120, 128, 140), (76, 82, 92), accent))
    write_png("153.png", 270, 60, mask(270, 60))
    # Bottom buttons: normal, then pressed-and-hover.
    for normal in (154, 156, 158, 160):
        write_png("%d.png" % normal, 209, 71, face(209, 71, (70, 76, 86), (40, 44, 50), (20, 22, 26)))
        write_png("%d.png" % (normal + 1), 209, 71, face(209, 71, (240, 170, 60), (190, 100, 20), (255, 255, 255)))
    write_png("136.png", 209, 71, mask(209, 71))


if __name__ == "__main__":
    main()
