#!/usr/bin/env python3
"""Draws Jexa's compiled-in pictures (tool-bar icons, style-sheet arrows and
the window logo) and writes them as PNG files beside this script.

Run it again after changing a drawing: python3 make_images.py
Pure standard library: shapes are sampled 4 x 4 per pixel and blended in
painting order, then written as 8-bit RGBA PNG through zlib."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis

# The style sheet's palette.
TEXT = (0xc8, 0xc8, 0xc8, 255)
DIM = (0x95, 0x95, 0x95, 255)
DARK = (0x3f, 0x3f, 0x3f, 255)
ORANGE = (0xf2, 0x70, 0x00, 255)
YELLOW = (0xff, 0xd8, 0x40, 255)
RED = (0xe0, 0x40, 0x40, 255)
GREEN = (0x50, 0xc0, 0x50, 255)
BLUE = (0x50, 0x80, 0xf0, 255)


# Shapes work in the unit square (0,0 top left, 1,1 bottom right) and answer
# whether a point lies inside.
def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y):
                if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                    hit = not hit
        return hit
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disk(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, a0=0.0, a1=360.0):
    """Annulus between radii r0 and r1, from angle a0 to a1 in degrees
    (0 to the right, counter-clockwise on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
        lo, hi = a0 % 360.0, a1 % 360.0
        if a1 - a0 >= 360.0:
            return True
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return inside


def line(x1, y1, x2, y2, w):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)
        t = max(0.0, min(1.0, t))
        px, py = x1 + t * dx, y1 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def outline(points, w):
    parts = [line(*points[i], *points[(i + 1) % len(points)], w) for i in range(len(points))]
    return lambda x, y: any(p(x, y) for p in parts)


def regular(cx, cy, r, n, turn=0.0):
    return [(cx + r * math.cos(2 * math.pi * (i / n) + turn),
             cy + r * math.sin(2 * math.pi * (i / n) + turn)) for i in range(n)]


def render(size, layers):
    """layers: list of (shape, rgba). Returns rows of RGBA bytes."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / size
                    y = (py + (sy + 0.5) / SS) / size
                    c = [0.0, 0.0, 0.0, 0.0]
                    for shape, (r, g, b, a) in layers:
                        if shape(x, y):
                            al = a / 255.0
                            c = [r / 255.0 * al + c[0] * (1 - al),
                                 g / 255.0 * al + c[1] * (1 - al),
                                 b / 255.0 * al + c[2] * (1 - al),
                                 al + c[3] * (1 - al)]
                    for i in range(4):
                        acc[i] += c[i]
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                rgb = [min(255, round(acc[i] / n / a * 255)) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# The drawings.
def play():
    return [(polygon([(0.28, 0.18), (0.82, 0.5), (0.28, 0.82)]), TEXT)]


def pause():
    return [(rect(0.24, 0.18, 0.42, 0.82), ORANGE), (rect(0.58, 0.18, 0.76, 0.82), ORANGE)]


def reload_():
    # A circular arrow: three quarters of a ring with a head at its end.
    return [(ring(0.5, 0.5, 0.22, 0.34, 100, 360), TEXT),
            (polygon([(0.30, 0.06), (0.52, 0.24), (0.30, 0.40)]), TEXT)]


def step():
    return [(polygon([(0.18, 0.18), (0.62, 0.5), (0.18, 0.82)]), TEXT),
            (rect(0.66, 0.18, 0.82, 0.82), TEXT)]


def main_script(size_scale=1.0):
    # A page with an orange mark: the script that runs.
    return [(polygon([(0.2, 0.08), (0.62, 0.08), (0.8, 0.26), (0.8, 0.92), (0.2, 0.92)]), DIM),
            (polygon([(0.62, 0.08), (0.8, 0.26), (0.62, 0.26)]), TEXT),
            (disk(0.5, 0.6, 0.2), ORANGE)]


def main_small():
    return [(disk(0.5, 0.5, 0.32), ORANGE), (disk(0.5, 0.5, 0.14), (0xff, 0xff, 0xff, 255))]


def bulb(on):
    glass = YELLOW if on else DARK
    edge = ORANGE if on else DIM
    layers = [(disk(0.5, 0.4, 0.28), edge), (disk(0.5, 0.4, 0.21), glass),
              (rect(0.38, 0.66, 0.62, 0.88), DIM),
              (line(0.38, 0.74, 0.62, 0.74, 0.04), DARK),
              (line(0.38, 0.81, 0.62, 0.81, 0.04), DARK)]
    if on:
        for a in (200, 240, 270, 300, 340):
            r = math.radians(a)
            layers.append((line(0.5 + 0.33 * math.cos(r), 0.4 - 0.33 * math.sin(r),
                                0.5 + 0.45 * math.cos(r), 0.4 - 0.45 * math.sin(r), 0.05), YELLOW))
    return layers


def subdiv(level):
    n = 4 * 2 ** level
    pts = regular(0.5, 0.5, 0.38, n, math.pi / n)
    return [(polygon(pts), DARK), (outline(pts, 0.06), TEXT)]


def axes():
    o = (0.28, 0.72)
    return [(line(*o, 0.9, 0.72, 0.08), RED), (line(*o, 0.28, 0.1, 0.08), GREEN),
            (line(*o, 0.06, 0.94, 0.08), BLUE)]


def ground():
    layers = []
    for i in range(5):
        t = i / 4
        layers.append((line(0.3 + 0.4 * t, 0.3, 0.05 + 0.9 * t, 0.85, 0.05), TEXT))
    for y, x0, x1 in ((0.3, 0.3, 0.7), (0.48, 0.22, 0.78), (0.66, 0.13, 0.87), (0.85, 0.05, 0.95)):
        layers.append((line(x0, y, x1, y, 0.05), TEXT))
    return layers


def nodeaxes():
    def small(ox, oy, s):
        return [(line(ox, oy, ox + s, oy, 0.06), RED), (line(ox, oy, ox, oy - s, 0.06), GREEN)]
    return ([(line(0.25, 0.75, 0.7, 0.35, 0.04), DIM)] + small(0.25, 0.75, 0.3) + small(0.7, 0.35, 0.25)
            + [(disk(0.25, 0.75, 0.07), TEXT), (disk(0.7, 0.35, 0.07), TEXT)])


def arrow(up):
    pts = [(0.25, 0.65), (0.75, 0.65), (0.5, 0.3)] if up else [(0.25, 0.35), (0.75, 0.35), (0.5, 0.7)]
    return [(polygon(pts), DIM)]


def cross():
    return [(line(0.25, 0.25, 0.75, 0.75, 0.12), TEXT), (line(0.75, 0.25, 0.25, 0.75, 0.12), TEXT)]


def float_():
    return [(outline([(0.4, 0.2), (0.8, 0.2), (0.8, 0.6), (0.4, 0.6)], 0.08), TEXT),
            (rect(0.2, 0.4, 0.6, 0.8), (0x27, 0x27, 0x27, 255)),
            (outline([(0.2, 0.4), (0.6, 0.4), (0.6, 0.8), (0.2, 0.8)], 0.08), TEXT)]


def logo():
    # A cube seen from a corner, three faces in shades of orange.
    c = (0.5, 0.52)
    top, right, bottom, left = (0.5, 0.1), (0.86, 0.31), (0.5, 0.94), (0.14, 0.31)
    rb, lb = (0.86, 0.73), (0.14, 0.73)
    return [(polygon([top, right, c, left]), (0xff, 0xa0, 0x40, 255)),
            (polygon([left, c, bottom, lb]), ORANGE),
            (polygon([c, right, rb, bottom]), (0xa8, 0x4c, 0x00, 255))]


IMAGES = {
    "control_play.png": (24, play()),
    "control_pause.png": (24, pause()),
    "control_start.png": (24, reload_()),
    "control_step.png": (24, step()),
    "control_main.png": (24, main_script()),
    "control_main_small.png": (16, main_small()),
    "lightbulb.png": (24, bulb(True)),
    "lightbulb_off.png": (24, bulb(False)),
    "subdiv0.png": (24, subdiv(0)),
    "subdiv1.png": (24, subdiv(1)),
    "subdiv2.png": (24, subdiv(2)),
    "subdiv3.png": (24, subdiv(3)),
    "axes.png": (24, axes()),
    "ground.png": (24, ground()),
    "nodeaxes.png": (24, nodeaxes()),
    "arrow_up.png": (16, arrow(True)),
    "arrow_down.png": (16, arrow(False)),
    "cross.png": (16, cross()),
    "float.png": (16, float_()),
    "jx_logo_16.png": (16, logo()),
    "jx_logo_32.png": (32, logo()),
    "jx_logo_64.png": (64, logo()),
}

if __name__ == "__main__":
    for name, (size, layers) in IMAGES.items():
        write_png(os.path.join(HERE, name), size, render(size, layers))
        print(name)
