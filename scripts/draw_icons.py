#!/usr/bin/env python3
"""Draws the embedded pictures into resources/.

Standard library only, and deterministic: the same script always writes the
same bytes, so the committed PNGs can be regenerated and compared.

Shapes are signed distance functions in pixel coordinates (negative inside).
Pixels well inside or outside a shape are decided from the distance at their
centre; pixels near an edge are supersampled on an 8 x 8 grid.

    python3 scripts/draw_icons.py
"""

import math
import os
import struct
import zlib

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SUPERSAMPLING = 8

WHITE = (255, 255, 255)
BLUE = (0x52, 0x9D, 0xEC)  # the palette's blue


# ---------------------------------------------------------------- distances

def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke(points, width):
    """A polyline of round-capped, round-joined strokes."""
    half = width / 2.0

    def sdf(px, py):
        return min(segment(px, py, *points[i], *points[i + 1]) for i in range(len(points) - 1)) - half

    return sdf


def disc(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def arc(cx, cy, r, width, start, sweep):
    """A round-capped stroke along a circle, from angle start (radians, y down)
    through sweep radians clockwise."""
    half = width / 2.0
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (start, start + sweep)]

    def sdf(px, py):
        relative = (math.atan2(py - cy, px - cx) - start) % (2 * math.pi)

        if relative <= sweep:
            return abs(math.hypot(px - cx, py - cy) - r) - half

        return min(math.hypot(px - ex, py - ey) for ex, ey in ends) - half

    return sdf


def rounded_box(cx, cy, half_width, half_height, radius):
    def sdf(px, py):
        qx = abs(px - cx) - (half_width - radius)
        qy = abs(py - cy) - (half_height - radius)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return sdf


def outline(shape, width):
    half = width / 2.0
    return lambda px, py: abs(shape(px, py)) - half


def polygon(points):
    """Exact signed distance to a simple polygon."""

    def sdf(px, py):
        n = len(points)
        d = min((px - x) ** 2 + (py - y) ** 2 for x, y in points)
        sign = 1.0

        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = px - ax, py - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            c1, c2, c3 = py >= ay, py < by, ex * wy > ey * wx

            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign

        return sign * math.sqrt(d)

    return sdf


def union(*shapes):
    return lambda px, py: min(s(px, py) for s in shapes)


def transformed(shape, scale, dx, dy):
    """shape drawn in design units, placed at scale with its origin at (dx, dy)."""
    return lambda px, py: shape((px - dx) / scale, (py - dy) / scale) * scale


# ---------------------------------------------------------------- rendering

def coverage(width, height, shape):
    margin = 0.75  # a little over half a pixel's diagonal
    step = 1.0 / SUPERSAMPLING
    offsets = [(i + 0.5) * step for i in range(SUPERSAMPLING)]
    rows = []

    for y in range(height):
        row = []

        for x in range(width):
            d = shape(x + 0.5, y + 0.5)

            if d >= margin:
                row.append(0.0)
            elif d <= -margin:
                row.append(1.0)
            else:
                inside = sum(1 for oy in offsets for ox in offsets if shape(x + ox, y + oy) <= 0.0)
                row.append(inside / (SUPERSAMPLING * SUPERSAMPLING))

        rows.append(row)

    return rows


def white_on_transparent(width, height, shape):
    pixels = []

    for row in coverage(width, height, shape):
        line = bytearray()

        for c in row:
            line += bytes((*WHITE, round(c * 255)))

        pixels.append(line)

    return pixels


def write_png(name, width, height, pixels):
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(line) for line in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    with open(os.path.join(RESOURCES, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- pictures

LOGO_WIDTH, LOGO_HEIGHT = 29.0, 40.0


def logo_mark(weight=3.6, height=LOGO_HEIGHT, tail_start=2.2):
    """The Quorvelium mark in a 29 x height box: a Q drawn as a control knob,
    its ring open at the lower right where the pointer runs out as the Q's
    tail. A shorter box gives a shorter tail."""
    cx, cy = 14.5, 14.5
    radius = 13.0 - weight / 2.0
    tail = math.radians(58.0)
    gap = math.radians(27.0)
    ux, uy = math.cos(tail), math.sin(tail)
    start = (cx + tail_start * ux, cy + tail_start * uy)
    reach = (height - 1.2 - weight / 2.0 - cy) / uy
    end = (cx + reach * ux, cy + reach * uy)

    return union(arc(cx, cy, radius, weight, tail + gap, 2 * math.pi - 2 * gap),
                 stroke([start, end], weight))


def firmware_chip():
    """A microchip outline with four pins on each side, 45 x 44."""
    cx, cy, half = 22.5, 22.0, 12.0
    body = outline(rounded_box(cx, cy, half, half, 3.2), 2.6)
    notch = disc(cx - half + 5.6, cy - half + 5.6, 1.9)
    pins = []

    for offset in (-8.1, -2.7, 2.7, 8.1):
        pins.append(stroke([(cx + offset, cy - half - 1.0), (cx + offset, cy - half - 6.5)], 2.4))
        pins.append(stroke([(cx + offset, cy + half + 1.0), (cx + offset, cy + half + 6.5)], 2.4))
        pins.append(stroke([(cx - half - 1.0, cy + offset), (cx - half - 6.5, cy + offset)], 2.4))
        pins.append(stroke([(cx + half + 1.0, cy + offset), (cx + half + 6.5, cy + offset)], 2.4))

    return union(body, notch, *pins)


def usb_trident():
    """The USB symbol standing upright, 90 x 90: arrow on top, a round plug at
    the foot, a circle branch to the left and a square branch to the right."""
    w = 5.6
    x = 45.0
    return union(
        polygon([(x, 4.0), (x + 10.5, 21.0), (x - 10.5, 21.0)]),
        stroke([(x, 18.0), (x, 72.0)], w),
        disc(x, 76.5, 9.0),
        stroke([(x, 63.0), (26.0, 49.0), (26.0, 36.0)], w),
        disc(26.0, 31.0, 6.5),
        stroke([(x, 53.0), (64.0, 41.0), (64.0, 30.0)], w),
        rounded_box(64.0, 25.0, 6.0, 6.0, 0.8),
    )


def preset_list():
    """Three horizontal bars, 37 x 37."""
    return union(*(stroke([(7.0, y), (30.0, y)], 4.6) for y in (10.0, 18.5, 27.0)))


def application_icon(size):
    """The mark in white on a rounded square of the palette's blue, shaded a
    little lighter at the top. Small sizes get a heavier stroke so the mark
    stays readable at 16 pixels; the square asks for a shorter tail."""
    margin = size / 32.0
    ground = rounded_box(size / 2.0, size / 2.0, size / 2.0 - margin, size / 2.0 - margin, size * 0.22)

    height = 35.0
    scale = size * 0.72 / height
    weight = max(4.2, 1.8 / scale)
    mark = transformed(logo_mark(weight, height, 3.5), scale,
                       (size - LOGO_WIDTH * scale) / 2.0, (size - height * scale) / 2.0)

    ground_rows = coverage(size, size, ground)
    mark_rows = coverage(size, size, mark)
    pixels = []

    for y in range(size):
        shade = 1.12 - 0.2 * (y + 0.5) / size
        base = tuple(min(255.0, c * shade) for c in BLUE)
        line = bytearray()

        for x in range(size):
            g, m = ground_rows[y][x], mark_rows[y][x]
            alpha = m + g * (1.0 - m)

            if alpha <= 0.0:
                line += bytes((*BLUE, 0))
                continue

            colour = [(255.0 * m + c * g * (1.0 - m)) / alpha for c in base]
            line += bytes((*(round(c) for c in colour), round(alpha * 255)))

        pixels.append(line)

    return pixels


def main():
    for name, width, height, shape in (
        ("qvl.png", 29, 40, logo_mark()),
        ("firmware.png", 45, 44, firmware_chip()),
        ("usb.png", 90, 90, usb_trident()),
        ("preset.png", 37, 37, preset_list()),
    ):
        write_png(name, width, height, white_on_transparent(width, height, shape))

    for size in (16, 32, 48, 256):
        write_png("icon_%d.png" % size, size, size, application_icon(size))


if __name__ == "__main__":
    main()
