#!/usr/bin/env python3
# The text on the pages of a PDF as its own embedded TrueType fonts spell
# it: each string shown (Tj) as one line, its two-byte glyph numbers read
# back through the font's Unicode cmap. For PDFs without a ToUnicode map
# (CUPS's texttopdf writes none), where pdftotext gives glyph numbers.
#   pdf_page_text.py FILE.pdf
import re, struct, sys, zlib

def streams(pdf):
    for m in re.finditer(rb'(?<!end)stream\r?\n', pdf):
        raw = pdf[m.end():pdf.find(b'endstream', m.end())]
        try:
            yield zlib.decompress(raw)
        except zlib.error:
            yield raw

def cmap(font):
    tables = {}
    for i in range(struct.unpack('>H', font[4:6])[0]):
        tag, _, off, length = struct.unpack('>4sIII', font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[off:off + length]
    t = tables[b'cmap']
    glyphs = {}
    for i in range(struct.unpack('>H', t[2:4])[0]):
        pid, eid, off = struct.unpack('>HHI', t[4 + 8 * i:12 + 8 * i])
        if (pid, eid) not in ((3, 1), (3, 0), (0, 3)) or struct.unpack('>H', t[off:off + 2])[0] != 4:
            continue
        n = struct.unpack('>H', t[off + 6:off + 8])[0] // 2
        at = off + 14
        ends = struct.unpack('>%dH' % n, t[at:at + 2 * n])
        starts = struct.unpack('>%dH' % n, t[at + 2 * n + 2:at + 4 * n + 2])
        deltas = struct.unpack('>%dh' % n, t[at + 4 * n + 2:at + 6 * n + 2])
        ro_at = at + 6 * n + 2
        ranges = struct.unpack('>%dH' % n, t[ro_at:ro_at + 2 * n])
        for k in range(n):
            for c in range(starts[k], ends[k] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[k] == 0:
                    g = (c + deltas[k]) & 0xFFFF
                else:
                    p = ro_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                    g = struct.unpack('>H', t[p:p + 2])[0]
                    g = (g + deltas[k]) & 0xFFFF if g else 0
                if g:
                    glyphs.setdefault(g, chr(c))
    return glyphs

pdf = open(sys.argv[1], 'rb').read()
all_streams = list(streams(pdf))
glyphs = {}
for s in all_streams:
    if s[:4] in (b'\x00\x01\x00\x00', b'true'):
        glyphs.update(cmap(s))
for s in all_streams:
    for hexes in re.findall(rb'<([0-9A-Fa-f]+)>\s*Tj', s):
        h = hexes.decode()
        print(''.join(glyphs.get(int(h[i:i + 4], 16), '?') for i in range(0, len(h), 4)))
