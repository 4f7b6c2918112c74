#!/usr/bin/env python3
"""Draws Tessora's own artwork into resources/: the embedded images under
resources/Images/ and the application icon at the desktop's sizes under
resources/icons/hicolor/ (installed, not embedded). Each bone picture of the
cartoon is also written as vector outlines, a plain SVG beside its PNG, which
SVG and PDF figures draw instead of the bitmap.

    python3 tools/make_images.py                   # writes every image
    python3 tools/make_images.py Images/limb32.png # writes the images named

Only the Python standard library is used (zlib for the PNG files). The output
is deterministic, so an unchanged drawing gives byte-identical files.

To add an image, write a function that draws on a Canvas and list it in IMAGES
with its file name (relative to resources/), its size and the size of the box
the drawing is designed in.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCE_DIR = os.path.join(ROOT, "resources")

# Sub-samples per pixel along each axis: edges are anti-aliased by coverage.
SUPERSAMPLE = 4


# --------------------------------------------------------------------------
# Shapes: each is a function (x, y) -> bool, in pixel coordinates with the
# origin at the top-left corner of the image and y pointing down.


def capsule(x0, y0, x1, y1, r0, r1=None):
    """A segment with round ends, its radius going from r0 at (x0, y0) to r1."""
    if r1 is None:
        r1 = r0
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        r = r0 + (r1 - r0) * t
        return (x - px) ** 2 + (y - py) ** 2 <= r * r

    return inside


def ellipse(cx, cy, rx, ry, angle=0.0):
    """An ellipse centred at (cx, cy), its x radius turned by angle (radians)."""
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return inside


# --------------------------------------------------------------------------
# Canvas and PNG output


class Canvas:
    def __init__(self, width, height, scale=1.0):
        self.width = width
        self.height = height
        # Pixels per unit of the drawing: one drawing serves every icon size.
        self.scale = scale
        # Straight (not premultiplied) RGBA, floats in 0..1.
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def fill(self, shapes, colour):
        """Paints the union of shapes in colour ("#rrggbb" or "#rrggbbaa")."""
        r, g, b, a = parse_colour(colour)
        n = SUPERSAMPLE
        for py in range(self.height):
            row = self.pixels[py]
            for px in range(self.width):
                hits = 0
                for sy in range(n):
                    y = (py + (sy + 0.5) / n) / self.scale
                    for sx in range(n):
                        x = (px + (sx + 0.5) / n) / self.scale
                        if any(shape(x, y) for shape in shapes):
                            hits += 1
                if hits:
                    row[px] = over((r, g, b, a * hits / (n * n)), row[px])

    def png(self):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)  # filter type None
            for r, g, b, a in row:
                raw += bytes(round(max(0.0, min(1.0, v)) * 255) for v in (r, g, b, a))
        return png_bytes(self.width, self.height, bytes(raw))


def parse_colour(text):
    text = text.lstrip("#")
    values = [int(text[i : i + 2], 16) / 255 for i in range(0, len(text), 2)]
    if len(values) == 3:
        values.append(1.0)
    return tuple(values)


def over(top, bottom):
    """Source-over compositing of straight RGBA colours."""
    tr, tg, tb, ta = top
    br, bg, bb, ba = bottom
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda t, b: (t * ta + b * ba * (1 - ta)) / a
    return (mix(tr, br), mix(tg, bg), mix(tb, bb), a)


def png_bytes(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


# --------------------------------------------------------------------------
# The images

SKIN = "#e58a3a"  # salamander orange
SKIN_LIGHT = "#f6b978"
OUTLINE = "#6b3312"
SPOT = "#7a3a14"


def salamander_limb(grow):
    """The parts of a salamander fore limb: upper arm, fore arm, hand, digits."""
    shoulder, elbow, wrist, palm = (5.0, 6.0), (16.0, 9.0), (18.5, 18.0), (19.0, 21.5)
    parts = [
        capsule(*shoulder, *elbow, 3.3 + grow, 2.7 + grow),  # upper arm
        capsule(*elbow, *wrist, 2.7 + grow, 2.1 + grow),  # fore arm
        ellipse(*palm, 3.7 + grow, 2.9 + grow),  # hand
    ]
    # Four digits fanning out from the hand around the fore arm's direction.
    base = math.atan2(wrist[1] - elbow[1], wrist[0] - elbow[0])
    for turn, length in ((-70, 6.2), (-26, 6.6), (16, 6.0), (58, 5.4)):
        angle = base + math.radians(turn)
        x0, y0 = palm[0] + 1.6 * math.cos(angle), palm[1] + 1.6 * math.sin(angle)
        x1, y1 = x0 + length * math.cos(angle), y0 + length * math.sin(angle)
        parts.append(capsule(x0, y0, x1, y1, 1.2 + grow, 0.95 + grow))
    return parts


def draw_limb32(canvas):
    canvas.fill(salamander_limb(1.1), OUTLINE)
    canvas.fill(salamander_limb(0.0), SKIN)
    # A light stripe along the upper side of the arm.
    canvas.fill([capsule(5.2, 4.0, 15.0, 6.9, 0.9, 0.7), capsule(17.3, 9.2, 19.4, 16.0, 0.6, 0.5)],
                SKIN_LIGHT)
    # A few dark spots, as on a newt's skin.
    canvas.fill([ellipse(8.5, 7.6, 0.8, 0.8), ellipse(12.5, 8.6, 0.8, 0.8),
                 ellipse(17.3, 13.8, 0.7, 0.7)], SPOT)


# --------------------------------------------------------------------------
# Bone pictures of the cartoon. Each is upright: the distal end (towards the
# fingers) at the top, the proximal end at the bottom, the bones ivory with a
# brown rim on a transparent background. The cartoon stretches each picture
# onto its limb segment, so only the proportions matter.
#
# Bones are drawn from signed distance functions (negative inside, in
# pixels): a bone is the smooth union of a few tapered capsules and
# ellipses, the rim a band along its border, and the shading follows the
# depth below the border. One evaluation per pixel keeps this fast enough in
# plain Python.

BONE_RIM = (0x6e / 255, 0x5a / 255, 0x3c / 255)
BONE_EDGE = (0xd4 / 255, 0xc0 / 255, 0x95 / 255)
BONE_CORE = (0xfd / 255, 0xf8 / 255, 0xea / 255)


class Rod:
    """A capsule from (x0, y0) to (x1, y1) whose radius goes from r0 to r1."""

    def __init__(self, x0, y0, x1, y1, r0, r1=None):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.r0, self.r1 = r0, r0 if r1 is None else r1
        self.dx, self.dy = x1 - x0, y1 - y0
        self.length2 = self.dx * self.dx + self.dy * self.dy or 1e-9
        r = max(self.r0, self.r1)
        self.box = (min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r)

    def distance(self, x, y):
        t = ((x - self.x0) * self.dx + (y - self.y0) * self.dy) / self.length2
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        px, py = self.x0 + t * self.dx, self.y0 + t * self.dy
        return math.hypot(x - px, y - py) - (self.r0 + (self.r1 - self.r0) * t)


class Oval:
    """An axis-aligned ellipse (a close approximation of its distance)."""

    def __init__(self, cx, cy, rx, ry):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.box = (cx - rx, cy - ry, cx + rx, cy + ry)

    def distance(self, x, y):
        u, v = (x - self.cx) / self.rx, (y - self.cy) / self.ry
        k0 = math.hypot(u, v)
        k1 = math.hypot(u / self.rx, v / self.ry)
        if k1 == 0:
            return -min(self.rx, self.ry)
        return k0 * (k0 - 1) / k1


def smooth_min(a, b, k):
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k * 0.25


class Bone:
    """One bone: the smooth union of its parts, blended over k pixels."""

    def __init__(self, parts, k=12.0):
        self.parts, self.k = parts, k
        boxes = [p.box for p in parts]
        self.box = (min(b[0] for b in boxes) - k, min(b[1] for b in boxes) - k,
                    max(b[2] for b in boxes) + k, max(b[3] for b in boxes) + k)

    def distance(self, x, y):
        parts = self.parts
        d = parts[0].distance(x, y)
        for part in parts[1:]:
            d = smooth_min(d, part.distance(x, y), self.k)
        return d


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def draw_bones(canvas, bones, rim, shade, grooves=()):
    """Paints separate bones with a rim rim pixels wide, shaded over shade
    pixels of depth; grooves are thin rods drawn in the rim colour inside."""
    far = 1e9
    depth = [[far] * canvas.width for _ in range(canvas.height)]
    for bone in bones:
        x0, y0, x1, y1 = bone.box
        for py in range(max(0, int(y0) - 1), min(canvas.height, int(y1) + 2)):
            row = depth[py]
            y = py + 0.5
            for px in range(max(0, int(x0) - 1), min(canvas.width, int(x1) + 2)):
                d = bone.distance(px + 0.5, y)
                if d < row[px]:
                    row[px] = d
    for py in range(canvas.height):
        row, out = depth[py], canvas.pixels[py]
        y = py + 0.5
        for px in range(canvas.width):
            d = row[px]
            coverage = 0.5 - d
            if coverage <= 0:
                continue
            coverage = min(1.0, coverage)
            inner = -d - rim
            body = mix(BONE_EDGE, BONE_CORE, min(1.0, max(0.0, inner / shade)) ** 0.7)
            colour = mix(BONE_RIM, body, min(1.0, max(0.0, inner + 0.5)))
            for groove in grooves:
                g = 0.5 - groove.distance(px + 0.5, y)
                if g > 0:
                    colour = mix(colour, BONE_RIM, min(1.0, g))
            out[px] = colour + (coverage,)
    canvas.outlines = bone_outlines(depth, rim, shade, groove_field(depth, grooves))


# --------------------------------------------------------------------------
# The same bones as vector outlines, for pictures that must stay sharp at any
# size (SVG and PDF figures): the shading becomes nested bands, each the
# region where the depth below the border passes one level, traced by
# marching squares through the depth sampled at the pixel centres.

# Body bands between the edge and the core colour; the core itself is one more.
BONE_BANDS = 6
# How far (in pixels) a simplified outline may stray from the traced one.
OUTLINE_TOLERANCE = 1.0


def groove_field(depth, grooves):
    """The depth of the grooves where they lie inside a bone, else None."""
    if not grooves:
        return None
    far = 1e9
    height, width = len(depth), len(depth[0])
    field = [[far] * width for _ in range(height)]
    for groove in grooves:
        x0, y0, x1, y1 = groove.box
        for py in range(max(0, int(y0) - 2), min(height, int(y1) + 3)):
            for px in range(max(0, int(x0) - 2), min(width, int(x1) + 3)):
                d = max(groove.distance(px + 0.5, py + 0.5), depth[py][px])
                field[py][px] = min(field[py][px], d)
    return field


def contours(field, level):
    """The closed outlines of the region where field < level, sampled at the
    pixel centres, as lists of (x, y) points; outside the field counts as
    outside the region, so every outline closes."""
    height, width = len(field), len(field[0])
    inside = [[False] * (width + 2)]
    for row in field:
        inside.append([False] + [v < level for v in row] + [False])
    inside.append([False] * (width + 2))

    def value(i, j):
        if 0 < i <= width and 0 < j <= height:
            return field[j - 1][i - 1]
        return 1e9

    def crossing(a, b):
        """The point where the level crosses the edge between grid corners a
        and b, keyed by the edge."""
        key = (a, b) if a < b else (b, a)
        if key not in points:
            va, vb = value(*a), value(*b)
            t = (level - va) / (vb - va)
            # Grid corner (i, j) is the centre of pixel (i - 1, j - 1).
            points[key] = (a[0] - 0.5 + t * (b[0] - a[0]), a[1] - 0.5 + t * (b[1] - a[1]))
        return key

    points = {}
    following = {}
    for j in range(height + 1):
        upper, lower = inside[j], inside[j + 1]
        for i in range(width + 1):
            corners = (upper[i], upper[i + 1], lower[i + 1], lower[i])
            if corners[0] == corners[1] == corners[2] == corners[3]:
                continue
            # Corners clockwise from the top-left; edge k runs from corner k
            # to corner k + 1. Walking the cell clockwise, the outline enters
            # the region where the walk does and leaves where the walk leaves.
            grid = ((i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1))
            entries, exits = [], []
            for k in range(4):
                if corners[k] != corners[(k + 1) % 4]:
                    key = crossing(grid[k], grid[(k + 1) % 4])
                    (exits if corners[k] else entries).append((k, key))
            if len(entries) == 1:
                following[entries[0][1]] = exits[0][1]
                continue
            # A saddle: the centre decides whether the inside corners meet.
            centre = sum(value(*g) for g in grid) / 4 < level
            for k, key in entries:
                step = -1 if centre else 1
                partner = next(e for e in exits if e[0] == (k + step) % 4)
                following[key] = partner[1]
    outlines = []
    while following:
        start, key = following.popitem()
        outline = [points[start]]
        while key != start:
            outline.append(points[key])
            key = following.pop(key)
        outlines.append(outline)
    return outlines


def simplified(outline, tolerance=OUTLINE_TOLERANCE):
    """The closed outline with the points left out that lie within tolerance
    of the line through their neighbours (Douglas-Peucker)."""
    if len(outline) < 4:
        return outline
    points = outline + [outline[0]]
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    far = max(range(len(points)), key=lambda k: (points[k][0] - points[0][0]) ** 2
              + (points[k][1] - points[0][1]) ** 2)
    keep[far] = True
    spans = [(0, far), (far, len(points) - 1)]
    while spans:
        first, last = spans.pop()
        if last - first < 2:
            continue
        (ax, ay), (bx, by) = points[first], points[last]
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1e-9
        worst, where = -1.0, first
        for k in range(first + 1, last):
            px, py = points[k]
            d = abs(dx * (py - ay) - dy * (px - ax)) / length
            if d > worst:
                worst, where = d, k
        if worst > tolerance:
            keep[where] = True
            spans += [(first, where), (where, last)]
    return [p for p, kept in zip(points[:-1], keep[:-1]) if kept]


def hex_colour(colour):
    return "#" + "".join("%02x" % round(v * 255) for v in colour)


def bone_outlines(depth, rim, shade, grooves):
    """The layers of a bone picture as (colour, outlines), each painted over
    the ones before: the rim, the body bands from the edge colour to the core,
    the grooves."""
    # draw_bones shades by (depth below the rim / shade) ** 0.7: the bands
    # are equal steps of colour.
    layers = [(BONE_RIM, 0.0)]
    for k in range(BONE_BANDS + 1):
        share = min(1.0, (k + 0.5) / BONE_BANDS) if k < BONE_BANDS else 1.0
        level = -rim - shade * (k / BONE_BANDS) ** (1 / 0.7)
        layers.append((mix(BONE_EDGE, BONE_CORE, share), level))
    result = [(colour, contours(depth, level)) for colour, level in layers]
    if grooves:
        result.append((BONE_RIM, contours(grooves, 0.0)))
    return [(colour, [simplified(o) for o in outlines]) for colour, outlines in result if outlines]


def number(value):
    text = "%.1f" % value
    return text[:-2] if text.endswith(".0") else text


def outline_svg(width, height, layers):
    """A plain SVG of the layers: one even-odd path each, straight lines only,
    which the program reads back into painter paths."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (width, height, width, height)]
    for colour, outlines in layers:
        data = "".join("M" + " ".join(number(x) + " " + number(y) for x, y in outline) + "Z"
                       for outline in outlines)
        lines.append('<path fill="%s" fill-rule="evenodd" d="%s"/>' % (hex_colour(colour), data))
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def long_bone(cx, top, bottom, shaft, top_end, bottom_end, lean=0.0):
    """A long bone from y = top to y = bottom: a shaft of radius shaft, a
    little thicker towards its ends, leaning sideways by lean at the top,
    between two epiphyses, each a list of ovals (dx, dy, rx, ry) relative to
    its end."""
    length = bottom - top
    parts = [Rod(cx + lean, top + 0.1 * length, cx, bottom - 0.1 * length, shaft, shaft * 1.1)]
    parts += [Oval(cx + lean + dx, top + dy, rx, ry) for dx, dy, rx, ry in top_end]
    parts += [Oval(cx + dx, bottom + dy, rx, ry) for dx, dy, rx, ry in bottom_end]
    return Bone(parts, k=max(8.0, shaft * 1.5))


def draw_sal_up_bone(canvas):
    """Salamander humerus or femur: a stout shaft, a rounded proximal head
    with its crest, and broad distal condyles."""
    w, h = canvas.width, canvas.height
    cx = w / 2
    bone = long_bone(cx, 0.09 * h, 0.91 * h, 0.13 * w,
                     top_end=[(-0.17 * w, 0.02 * h, 0.2 * w, 0.07 * h),
                              (0.17 * w, 0.02 * h, 0.2 * w, 0.07 * h)],
                     bottom_end=[(0, -0.03 * h, 0.3 * w, 0.075 * h)])
    bone.parts.append(Oval(cx + 0.13 * w, 0.76 * h, 0.14 * w, 0.09 * h))
    draw_bones(canvas, [bone], rim=4.0, shade=0.1 * w,
               grooves=[Rod(cx, 0.06 * h, cx, 0.1 * h, 1.5)])


def draw_frog_up_bone(canvas):
    """Frog humerus or femur: slender, with a ball-shaped distal condyle and
    a ventral crest along the proximal half."""
    w, h = canvas.width, canvas.height
    cx = w / 2
    bone = long_bone(cx, 0.08 * h, 0.93 * h, 0.12 * w,
                     top_end=[(0, 0.005 * h, 0.34 * w, 0.055 * h)],
                     bottom_end=[(0, -0.02 * h, 0.3 * w, 0.05 * h)])
    bone.parts.append(Oval(cx + 0.12 * w, 0.78 * h, 0.2 * w, 0.12 * h))
    draw_bones(canvas, [bone], rim=3.5, shade=0.12 * w)


def draw_mid_bone1(canvas):
    """The fused radio-ulna (or tibio-fibula) of a frog: one bone whose
    groove shows where the two met."""
    w, h = canvas.width, canvas.height
    cx = w / 2
    bone = long_bone(cx, 0.08 * h, 0.92 * h, 0.2 * w,
                     top_end=[(0, 0, 0.42 * w, 0.065 * h)],
                     bottom_end=[(0, 0, 0.4 * w, 0.065 * h)])
    draw_bones(canvas, [bone], rim=3.0, shade=0.15 * w,
               grooves=[Rod(cx, 0.05 * h, cx, 0.35 * h, 1.2), Rod(cx, 0.7 * h, cx, 0.95 * h, 1.2)])


def draw_mid_bone2(canvas):
    """Radius and ulna (or tibia and fibula): two bones side by side, the
    ulna reaching further proximally (the olecranon)."""
    w, h = canvas.width, canvas.height
    radius = long_bone(0.3 * w, 0.06 * h, 0.86 * h, 0.085 * w,
                       top_end=[(0, 0, 0.18 * w, 0.06 * h)],
                       bottom_end=[(0, 0, 0.13 * w, 0.05 * h)], lean=-0.04 * w)
    ulna = long_bone(0.7 * w, 0.1 * h, 0.93 * h, 0.075 * w,
                     top_end=[(0, 0, 0.14 * w, 0.05 * h)],
                     bottom_end=[(0, 0, 0.16 * w, 0.06 * h)], lean=0.04 * w)
    draw_bones(canvas, [radius, ulna], rim=3.5, shade=0.06 * w)


def row_of(count, width, span, y, ry):
    """count rounded carpals side by side across span, centred in width."""
    pitch = span / count
    rx = min(0.4 * pitch, 0.2 * width)
    left = (width - span) / 2
    return [Bone([Oval(left + pitch * (i + 0.5), y, rx, ry)], k=6.0) for i in range(count)]


def metacarpals(count, width, top, bottom, radius):
    """count long bones fanning out slightly towards the top."""
    bones = []
    pitch = width / max(count, 1)
    for i in range(count):
        spread = (i - (count - 1) / 2) * pitch
        x_bottom = width / 2 + 0.75 * spread
        x_top = width / 2 + 1.05 * spread
        bones.append(Bone([Rod(x_bottom, bottom, x_top, top, radius * 1.1, radius * 0.9),
                           Oval(x_top, top, radius * 1.45, radius * 1.1),
                           Oval(x_bottom, bottom, radius * 1.5, radius * 1.2)], k=6.0))
    return bones


def hand_bones(canvas, metacarpal_count, carpal_rows):
    """Metacarpals in the upper part, rows of carpals (counted from the
    proximal end, at the bottom) below them; without carpals the metacarpals
    fill the picture."""
    w, h = canvas.width, canvas.height
    rows = [n for n in carpal_rows if n > 0]
    row_height = 0.17 * h
    bottom = h - 0.06 * h - len(rows) * row_height
    radius = min(0.045 * w, 0.2 * w / max(metacarpal_count, 1))
    bones = metacarpals(metacarpal_count, w, 0.07 * h, bottom - (0.08 * h if rows else 0), radius)
    for i, n in enumerate(rows):
        y = h - 0.06 * h - (i + 0.5) * row_height
        bones += row_of(n, w, 0.84 * w, y, 0.38 * row_height)
    draw_bones(canvas, bones, rim=3.0, shade=0.035 * w)


def sal_palm(bones):
    """Salamander hand or foot of bones elements: four metacarpals first, the
    rest shared between a proximal and a distal carpal row."""
    metacarpal_count = min(bones, 4)
    carpals = bones - metacarpal_count
    return lambda canvas: hand_bones(canvas, metacarpal_count,
                                     [(carpals + 1) // 2, carpals // 2])


def frog_hand(bones):
    """Frog hand: four metacarpals first, the rest in one carpal row."""
    metacarpal_count = min(bones, 4)
    return lambda canvas: hand_bones(canvas, metacarpal_count, [bones - metacarpal_count])


def frog_foot(metatarsals):
    """Frog foot: the two long proximal tarsals (astragalus and calcaneum,
    joined at both ends), a row of two small distal tarsals, and the
    metatarsals."""

    def draw(canvas):
        w, h = canvas.width, canvas.height
        top_of_tarsals = 0.52 * h
        radius = min(0.045 * w, 0.2 * w / metatarsals)
        bones = metacarpals(metatarsals, w, 0.06 * h, 0.36 * h, radius)
        bones += [Bone([Oval(0.4 * w, 0.44 * h, 0.11 * w, 0.03 * h)], k=6.0),
                  Bone([Oval(0.62 * w, 0.44 * h, 0.09 * w, 0.028 * h)], k=6.0)]
        left, right = 0.38 * w, 0.62 * w
        bones.append(Bone([Rod(left, top_of_tarsals, left - 0.02 * w, 0.93 * h, 0.055 * w),
                           Rod(right, top_of_tarsals, right + 0.02 * w, 0.93 * h, 0.05 * w),
                           Oval(0.5 * w, top_of_tarsals, 0.2 * w, 0.035 * h),
                           Oval(0.5 * w, 0.93 * h, 0.21 * w, 0.035 * h)], k=10.0))
        draw_bones(canvas, bones, rim=3.0, shade=0.035 * w,
                   grooves=[Rod(0.5 * w, top_of_tarsals + 0.03 * h, 0.5 * w, 0.9 * h, 1.0)])

    return draw


def digit(phalanges):
    """A chain of phalanges, the proximal one at the bottom and longest, the
    tip (ungual) phalanx tapering to a point, with joint gaps between."""

    def draw(canvas):
        w, h = canvas.width, canvas.height
        cx = w / 2
        gap = 0.022 * h / phalanges ** 0.3
        margin = 0.03 * h
        weights = [1.0 + 0.12 * (phalanges - 1 - i) for i in range(phalanges)]  # proximal first
        usable = h - 2 * margin - gap * (phalanges - 1)
        lengths = [usable * x / sum(weights) for x in weights]
        radius = 0.15 * w
        knob = 0.24 * w
        bones = []
        bottom = h - margin
        for i, length in enumerate(lengths):
            top = bottom - length
            end = 0.11 * length
            if i == phalanges - 1:  # the claw-like tip
                parts = [Rod(cx, bottom - end, cx, top + 0.1 * w, radius * 1.15, 0.09 * w),
                         Oval(cx, bottom - end, knob, end)]
            else:
                parts = [Rod(cx, bottom - end, cx, top + end, radius, radius * 0.9),
                         Oval(cx, bottom - end, knob, end),
                         Oval(cx, top + end, knob * 0.9, end * 0.9)]
            bones.append(Bone(parts, k=10.0))
            bottom = top - gap
        draw_bones(canvas, bones, rim=2.5, shade=0.12 * w)

    return draw


BONE_IMAGES = {
    "salUpBone.png": (278, 895, draw_sal_up_bone),
    "frogUpBone.png": (153, 890, draw_frog_up_bone),
    "midBone1.png": (82, 497, draw_mid_bone1),
    "midBone2.png": (273, 497, draw_mid_bone2),
}
BONE_IMAGES.update({"salPalmBone%d.png" % n: (240, 320, sal_palm(n)) for n in range(1, 11)})
BONE_IMAGES.update({"frogHandBone%d.png" % n: (240, 320, frog_hand(n)) for n in range(1, 7)})
BONE_IMAGES.update({"frogFootBone%d.png" % n: (240, 420, frog_foot(n)) for n in range(1, 6)})
# Digits of 1 to 5 phalanges: 89 to 102 pixels wide, 236 to 751 high.
BONE_IMAGES.update({"digit%dbones.png" % n: (89 + round(13 * (n - 1) / 4),
                                              236 + round(515 * (n - 1) / 4), digit(n))
                    for n in range(1, 6)})

# The application icon's name on the desktop (icon theme, .desktop file).
APP_ID = "org.harnwick.tessora"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# File name (relative to resources/) -> (width, height, drawing function,
# width of the box the drawing is designed in).
IMAGES = {
    "Images/limb32.png": (32, 32, draw_limb32, 32),
}
IMAGES.update({"Images/" + name: (width, height, draw, width)
               for name, (width, height, draw) in BONE_IMAGES.items()})
for size in ICON_SIZES:
    IMAGES["icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID)] = (size, size, draw_limb32, 32)


def main(names):
    for name in names or sorted(IMAGES):
        if name not in IMAGES:
            sys.exit("make_images.py: unknown image %s (known: %s)" % (name, ", ".join(sorted(IMAGES))))
        width, height, draw, design_width = IMAGES[name]
        canvas = Canvas(width, height, width / design_width)
        draw(canvas)
        path = os.path.join(RESOURCE_DIR, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(canvas.png())
        print(os.path.relpath(path, ROOT))
        # A bone picture comes with its vector form, of the same size.
        if getattr(canvas, "outlines", None):
            svg = os.path.splitext(path)[0] + ".svg"
            with open(svg, "wb") as out:
                out.write(outline_svg(width, height, canvas.outlines))
            print(os.path.relpath(svg, ROOT))


if __name__ == "__main__":
    main(sys.argv[1:])
