#!/usr/bin/env python3
"""Writes the library's 60 emoticon pictures: animated GIFs of 26 x 22 pixels.

Each picture is a small face in its own colour with its number drawn as dots,
in two frames (mouth closed, mouth open) that loop for ever. The pictures are
our own drawings; run this script again only to change them:

    tools/make-emoticons.py src/exp

The encoder writes every pixel as a literal code and clears the code table
often enough that the code width stays at 8 bits, which keeps it short and
lets any GIF reader decode the result.
"""

import colorsys
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 26, 22
COUNT = 60

# Palette: 128 entries (the LZW minimum code size is 7, codes are 8 bits).
TRANSPARENT, OUTLINE, WHITE, DARK = 0, 1, 2, 3
FACE = 4  # the face colour of this picture


def palette(number):
    hue = (number - 1) / COUNT
    r, g, b = colorsys.hsv_to_rgb(hue, 0.55, 1.0)
    colours = [(255, 255, 255), (60, 60, 60), (255, 255, 255), (40, 20, 20),
               (int(r * 255), int(g * 255), int(b * 255))]
    colours += [(0, 0, 0)] * (128 - len(colours))
    return b"".join(bytes(c) for c in colours)


def frame_pixels(number, mouth_open):
    pixels = [TRANSPARENT] * (WIDTH * HEIGHT)
    cx, cy, radius = 12.5, 10.5, 10.0

    def put(x, y, value):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            pixels[y * WIDTH + x] = value

    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= radius - 1:
                put(x, y, FACE)
            elif d <= radius:
                put(x, y, OUTLINE)
    for ex in (9, 16):  # eyes
        put(ex, 8, DARK)
        put(ex, 7, DARK)
    for x in range(10, 16):  # mouth
        put(x, 14, DARK)
        if mouth_open:
            put(x, 15, WHITE if 11 <= x <= 14 else DARK)
            put(x, 16, DARK)
    # The number in base 6 as two dot rows at the right edge, so that every
    # picture differs from the others.
    tens, ones = divmod(number, 6)
    for i in range(tens):
        put(24, 1 + 2 * i, DARK)
    for i in range(ones):
        put(25, 1 + 2 * i, DARK)
    return pixels


def lzw_literal(pixels, min_code_size=7):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    codes = [clear]
    for i, p in enumerate(pixels):
        if i and i % 100 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    data = bytes(codes)  # 8-bit codes: one byte each
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return bytes([min_code_size]) + blocks + b"\x00"


def gif(number):
    out = bytearray(b"GIF89a")
    # Logical screen, global colour table of 128 entries (size field 6).
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | 0x70 | 6, 0, 0)
    out += palette(number)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for mouth_open in (False, True):
        # Graphic control: restore to background, transparent index 0, 0.4 s.
        out += b"\x21\xf9\x04" + struct.pack("<BHB", 0x09, 40, TRANSPARENT) + b"\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        out += lzw_literal(frame_pixels(number, mouth_open))
    out += b"\x3b"
    return bytes(out)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    folder.mkdir(parents=True, exist_ok=True)
    for n in range(1, COUNT + 1):
        (folder / f"{n:02d}.gif").write_bytes(gif(n))


if __name__ == "__main__":
    main()
