#!/usr/bin/env python3
"""Writes UV.ppm, the texture of the textured draw mode: red grows with u
(left to right), green with v (top to bottom of the file), and blue marks an
8 x 8 checkerboard, so that texture coordinates can be read off a picture.

Run from anywhere: python3 assets/make_uv_ppm.py
"""
import os

SIZE = 128
CELLS = 8


def texel(x, y):
    cell = SIZE // CELLS
    red = x * 255 // (SIZE - 1)
    green = y * 255 // (SIZE - 1)
    blue = 220 if (x // cell + y // cell) % 2 == 0 else 40
    return bytes((red, green, blue))


def main():
    raster = b"".join(texel(x, y) for y in range(SIZE) for x in range(SIZE))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "UV.ppm")
    with open(path, "wb") as f:
        f.write(b"P6\n# Jexa UV test texture\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(raster)


if __name__ == "__main__":
    main()
