#!/usr/bin/env python3
"""Writes a GIF shaped like a terminal recording, as screen-cast encoders
write them: a first frame of the whole screen, then one frame per change
holding only the rectangle that changed (a typed character with the cursor
after it, now and then a cleared line), each left in place for the next
("do not dispose"), with LZW compression and a looping extension.

Usage: terminalrecording.py OUT.gif FRAMES [WIDTH HEIGHT]

Every frame differs from the one before it; frame k types character k, so
no two frames show the same screen.
"""

import random
import struct
import sys

CELL_W, CELL_H = 8, 16
# Black, grey text, bright white, green prompt, blue, yellow cursor; padded
# to 16 entries as such encoders do.
PALETTE = [(0, 0, 0), (190, 190, 190), (255, 255, 255), (80, 220, 80),
           (90, 120, 255), (255, 220, 60)] + [(i * 16, i * 16, i * 16) for i in range(10)]
BG, TEXT, CURSOR = 0, 1, 5


def lzw(indices, min_size):
    """GIF LZW: variable-width codes from min_size + 1 bits up to 12, a clear
    code first and whenever the table is full, the end code last."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {bytes([i]): i for i in range(clear)}

    table = fresh()
    next_code = end + 1
    width = min_size + 1
    emit(clear, width)
    w = b""
    for k in indices:
        wk = w + bytes([k])
        if wk in table:
            w = wk
            continue
        emit(table[w], width)
        if next_code < 4096:
            table[wk] = next_code
            if next_code == 1 << width and width < 12:
                width += 1
            next_code += 1
        else:
            emit(clear, width)
            table = fresh()
            next_code = end + 1
            width = min_size + 1
        w = bytes([k])
    if w:
        emit(table[w], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    data = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    return bytes(data)


def glyph(code):
    """An 8 x 16 cell of a character: a 5 x 9 pattern from the character's
    code, so that different characters look different."""
    rng = random.Random(code * 7919 + 17)
    bits = [[rng.random() < 0.45 for _ in range(5)] for _ in range(9)]
    cell = [[BG] * CELL_W for _ in range(CELL_H)]
    for y in range(9):
        for x in range(5):
            if bits[y][x]:
                cell[y + 3][x + 1] = TEXT
    return cell


def frame_block(left, top, w, h, pixels, delay):
    gce = b"\x21\xf9\x04" + bytes([1 << 2]) + struct.pack("<H", delay) + b"\x00\x00"
    desc = b"\x2c" + struct.pack("<HHHH", left, top, w, h) + b"\x00"
    return gce + desc + lzw(pixels, 4)


class Screen:
    """The terminal's picture, cell by cell; `dirty` is the rectangle changed
    since the last frame, as the encoder's frame differencing finds it."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cols, self.rows = width // CELL_W, height // CELL_H
        self.pixels = [bytearray(width) for _ in range(height)]
        self.col = self.row = 0
        self.dirty = (0, 0, width, height)

    def touch(self, x0, y0, x1, y1):
        if self.dirty is None:
            self.dirty = (x0, y0, x1, y1)
        else:
            d = self.dirty
            self.dirty = (min(d[0], x0), min(d[1], y0), max(d[2], x1), max(d[3], y1))

    def put(self, col, row, cell):
        x, y = col * CELL_W, row * CELL_H
        for dy in range(CELL_H):
            self.pixels[y + dy][x:x + CELL_W] = bytes(cell[dy])
        self.touch(x, y, x + CELL_W, y + CELL_H)

    def cursor(self, on):
        if self.col >= self.cols:
            return
        cell = [[BG] * CELL_W for _ in range(CELL_H)]
        if on:
            for y in range(CELL_H - 3, CELL_H):
                cell[y] = [CURSOR] * CELL_W
        self.put(self.col, self.row, cell)

    def newline(self):
        self.cursor(False)
        self.col = 0
        if self.row + 1 < self.rows:
            self.row += 1
        else:
            # Scrolled: every line moves up, the whole screen changes.
            del self.pixels[:CELL_H]
            at = (self.rows - 1) * CELL_H
            self.pixels[at:at] = [bytearray(self.width) for _ in range(CELL_H)]
            self.touch(0, 0, self.width, self.height)
        self.cursor(True)

    def type(self, code):
        self.put(self.col, self.row, glyph(code))
        self.col += 1
        if self.col >= self.cols:
            self.newline()
        else:
            self.cursor(True)

    def frame(self, delay):
        x0, y0, x1, y1 = self.dirty
        self.dirty = None
        pixels = b"".join(bytes(self.pixels[y][x0:x1]) for y in range(y0, y1))
        return frame_block(x0, y0, x1 - x0, y1 - y0, pixels, delay)


def main():
    out = sys.argv[1]
    frames = int(sys.argv[2])
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 640
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 421
    rng = random.Random(4242)

    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HH", width, height) + bytes([0xF3, 0, 0])
    for r, g, b in PALETTE:
        gif += bytes([r, g, b])
    gif += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"

    # The first frame: a screen of earlier output and the prompt.
    screen = Screen(width, height)
    code = 100000
    for _ in range(screen.rows - 2):
        for _ in range(rng.randrange(screen.cols)):
            code += 1
            screen.type(code)
        screen.newline()
    screen.type(1)
    screen.type(2)
    gif += screen.frame(10)

    # Then one frame per change: a typed character (frame k types character
    # k), and now and then the end of a command and its output all at once.
    k = 1
    while k < frames:
        if screen.col > 10 and rng.random() < 0.04:
            screen.newline()
            for _ in range(rng.randrange(1, 6)):
                for _ in range(rng.randrange(screen.cols)):
                    code += 1
                    screen.type(code)
                screen.newline()
        screen.type(k + 2)
        gif += screen.frame(2 + rng.randrange(12))
        k += 1
    gif += b"\x3b"
    with open(out, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
