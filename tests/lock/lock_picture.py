#!/usr/bin/python3
"""Checks a picture of a held display against the lock screen, without the
font the lock draws with: each cell of the fixture is found at the largest
whole scale at which the 70 x 22 cells fit, centred, and judged by what its
character must look like in any font. A blank is dark; a full block is lit;
a box character's lines reach the cell's edges where they join the next
cell, as two strokes with a gap for a double line and one for a single
line, and nothing reaches an edge where no line goes on; the other
characters are neither blank nor full, the same character gives the same
glyph everywhere and two characters never the same. The cursor is an
underline in glyph rows 13 and 14 behind the prompt. Every pixel is black
or the text's light grey.

  lock_picture.py FIXTURE IMAGE.ppm [STRAY]   "same", or what differs; STRAY pixels
                                              of other colours are let pass (a pointer)

The module's check() takes any picture as width, height and a function of
(x, y) giving (r, g, b).
"""
import sys

INK = (0xAA, 0xAA, 0xAA)
BLACK = (0, 0, 0)
COLUMNS, ROWS = 70, 22
PROMPT = (20, 33)  # row 21, column 34, from 0

# Which edges a box character's lines reach (left, right, top, bottom), and
# with how many strokes.
BOX = {
    "═": (2, 2, 0, 0), "║": (0, 0, 2, 2), "─": (1, 1, 0, 0),
    "╔": (0, 2, 0, 2), "╗": (2, 0, 0, 2), "╚": (0, 2, 2, 0), "╝": (2, 0, 2, 0),
    "╠": (0, 2, 2, 2), "╣": (2, 0, 2, 2), "╟": (0, 1, 2, 2), "╢": (1, 0, 2, 2),
}


def fixture_rows(fixture):
    rows = open(fixture, encoding="utf-8").read().split("\n")[:ROWS]
    # While locked nothing stands behind the prompt.
    rows[20] = rows[20][:PROMPT[1]].ljust(COLUMNS - 1) + rows[20][COLUMNS - 1:]
    return [r.ljust(COLUMNS) for r in rows]


def strokes(bits):
    """How many runs of lit pixels a line of a glyph holds."""
    runs, before = 0, False
    for b in bits:
        runs += b and not before
        before = b
    return runs


def check(width, height, pixel, fixture, stray=0):
    rows = fixture_rows(fixture)
    scale = min(width // (COLUMNS * 8), height // (ROWS * 16))
    if scale < 1:
        return "the picture is too small for the lock screen"
    left = (width - COLUMNS * 8 * scale) // 2
    top = (height - ROWS * 16 * scale) // 2
    faults = []

    # Every pixel: black or ink, and black outside the cells.
    other = outside = 0
    for y in range(height):
        for x in range(width):
            p = pixel(x, y)
            if p != BLACK and p != INK:
                other += 1
            elif p == INK and not (left <= x < left + COLUMNS * 8 * scale and top <= y < top + ROWS * 16 * scale):
                outside += 1
    if other > stray:
        faults.append("%d pixels neither black nor light grey" % other)
    if outside:
        faults.append("%d lit pixels outside the lock screen's cells" % outside)

    def glyph(r, c):
        """The cell's 16 rows of 8, each glyph pixel seen at its middle."""
        return tuple(
            tuple(pixel(left + (c * 8 + bit) * scale + scale // 2,
                        top + (r * 16 + line) * scale + scale // 2) == INK for bit in range(8))
            for line in range(16))

    seen = {}
    for r in range(ROWS):
        for c in range(COLUMNS):
            ch, g = rows[r][c], glyph(r, c)
            lit = sum(map(sum, g))
            where = "row %d column %d (%s)" % (r + 1, c + 1, ch)
            if (r, c) == PROMPT:
                want = tuple(tuple([line in (13, 14)] * 8) for line in range(16))
                if g != want:
                    faults.append("%s: not the cursor's underline" % where)
            elif ch == " ":
                if lit:
                    faults.append("%s: not blank" % where)
            elif ch == "█":
                if lit != 128:
                    faults.append("%s: not a full block" % where)
            elif ch in BOX:
                edges = (strokes(line[0] for line in g), strokes(line[7] for line in g),
                         strokes(g[0]), strokes(g[15]))
                if edges != BOX[ch]:
                    faults.append("%s: strokes at the left, right, top and bottom edges %s, not %s"
                                  % (where, edges, BOX[ch]))
            else:
                if lit == 0 or lit == 128:
                    faults.append("%s: blank or full" % where)
                seen.setdefault(ch, set()).add(g)
    for ch, glyphs in seen.items():
        if len(glyphs) > 1:
            faults.append("%s drawn in %d ways" % (ch, len(glyphs)))
    shapes = {}
    for ch, glyphs in seen.items():
        for g in glyphs:
            shapes.setdefault(g, []).append(ch)
    for chars in shapes.values():
        if len(chars) > 1:
            faults.append("%s drawn alike" % " ".join(sorted(chars)))
    if not faults:
        return "same"
    return "differs: %d faults, first %s" % (len(faults), "; ".join(faults[:4]))


def read_ppm(name):
    data = open(name, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    assert fields[0] == b"P6" and fields[3] == b"255", "not a P6 picture of 8 bits"
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


if __name__ == "__main__":
    w, h, get = read_ppm(sys.argv[2])
    print(check(w, h, get, sys.argv[1], int(sys.argv[3]) if len(sys.argv) > 3 else 0))
