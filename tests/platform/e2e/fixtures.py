"""Fixture pictures for the test game: two bitmap fonts and a sprite, written
as TGA files by this code (not by the program under test)."""
import os
import struct


def write_tga(path, width, height, pixels, alpha=False, top_first=True):
    """pixels: list of rows (top row first) of (r, g, b[, a]) tuples."""
    depth = 32 if alpha else 24
    descriptor = (0x20 if top_first else 0) | (8 if alpha else 0)
    header = struct.pack('<BBB5sHHHHBB', 0, 0, 2, b'\0' * 5, 0, 0, width, height, depth,
                         descriptor)
    rows = pixels if top_first else list(reversed(pixels))
    body = bytearray()
    for row in rows:
        for p in row:
            body += bytes((p[2], p[1], p[0]))
            if alpha:
                body.append(p[3])
    with open(path, 'wb') as f:
        f.write(header + bytes(body))

# A 5 x 7 pixel font for the characters the tests draw, so screenshots read
# as text; other codes get a pattern of their own.  Rows top first, '#' ink.
GLYPHS_5X7 = {
    'A': [' ### ', '#   #', '#   #', '#####', '#   #', '#   #', '#   #'],
    'B': ['#### ', '#   #', '#   #', '#### ', '#   #', '#   #', '#### '],
    'C': [' ### ', '#   #', '#    ', '#    ', '#    ', '#   #', ' ### '],
    'D': ['#### ', '#   #', '#   #', '#   #', '#   #', '#   #', '#### '],
    'E': ['#####', '#    ', '#    ', '#### ', '#    ', '#    ', '#####'],
    'F': ['#####', '#    ', '#    ', '#### ', '#    ', '#    ', '#    '],
    'G': [' ### ', '#   #', '#    ', '# ###', '#   #', '#   #', ' ####'],
    'H': ['#   #', '#   #', '#   #', '#####', '#   #', '#   #', '#   #'],
    'I': [' ### ', '  #  ', '  #  ', '  #  ', '  #  ', '  #  ', ' ### '],
    'J': ['  ###', '   # ', '   # ', '   # ', '   # ', '#  # ', ' ##  '],
    'K': ['#   #', '#  # ', '# #  ', '##   ', '# #  ', '#  # ', '#   #'],
    'L': ['#    ', '#    ', '#    ', '#    ', '#    ', '#    ', '#####'],
    'M': ['#   #', '## ##', '# # #', '# # #', '#   #', '#   #', '#   #'],
    'N': ['#   #', '##  #', '# # #', '#  ##', '#   #', '#   #', '#   #'],
    'O': [' ### ', '#   #', '#   #', '#   #', '#   #', '#   #', ' ### '],
    'P': ['#### ', '#   #', '#   #', '#### ', '#    ', '#    ', '#    '],
    'Q': [' ### ', '#   #', '#   #', '#   #', '# # #', '#  # ', ' ## #'],
    'R': ['#### ', '#   #', '#   #', '#### ', '# #  ', '#  # ', '#   #'],
    'S': [' ####', '#    ', '#    ', ' ### ', '    #', '    #', '#### '],
    'T': ['#####', '  #  ', '  #  ', '  #  ', '  #  ', '  #  ', '  #  '],
    'U': ['#   #', '#   #', '#   #', '#   #', '#   #', '#   #', ' ### '],
    'V': ['#   #', '#   #', '#   #', '#   #', '#   #', ' # # ', '  #  '],
    'W': ['#   #', '#   #', '#   #', '# # #', '# # #', '# # #', ' # # '],
    'X': ['#   #', '#   #', ' # # ', '  #  ', ' # # ', '#   #', '#   #'],
    'Y': ['#   #', '#   #', ' # # ', '  #  ', '  #  ', '  #  ', '  #  '],
    'Z': ['#####', '    #', '   # ', '  #  ', ' #   ', '#    ', '#####'],
    '0': [' ### ', '#   #', '#  ##', '# # #', '##  #', '#   #', ' ### '],
    '1': ['  #  ', ' ##  ', '  #  ', '  #  ', '  #  ', '  #  ', ' ### '],
    '2': [' ### ', '#   #', '    #', '   # ', '  #  ', ' #   ', '#####'],
    '3': ['#####', '   # ', '  #  ', '   # ', '    #', '#   #', ' ### '],
    '4': ['   # ', '  ## ', ' # # ', '#  # ', '#####', '   # ', '   # '],
    '5': ['#####', '#    ', '#### ', '    #', '    #', '#   #', ' ### '],
    '6': ['  ## ', ' #   ', '#    ', '#### ', '#   #', '#   #', ' ### '],
    '7': ['#####', '    #', '   # ', '  #  ', ' #   ', ' #   ', ' #   '],
    '8': [' ### ', '#   #', '#   #', ' ### ', '#   #', '#   #', ' ### '],
    '9': [' ### ', '#   #', '#   #', ' ####', '    #', '   # ', ' ##  '],
    '.': ['     ', '     ', '     ', '     ', '     ', ' ##  ', ' ##  '],
    '-': ['     ', '     ', '     ', '#####', '     ', '     ', '     '],
    ':': ['     ', ' ##  ', ' ##  ', '     ', ' ##  ', ' ##  ', '     '],
    '!': ['  #  ', '  #  ', '  #  ', '  #  ', '  #  ', '     ', '  #  '],
}


def readable_glyph(code, cols, rows):
    """Ink of a glyph from the 5 x 7 table, squeezed into cols x rows."""
    ch = chr(code).upper() if 32 < code < 127 else None
    if ch not in GLYPHS_5X7:
        return None
    rows_5x7 = GLYPHS_5X7[ch]
    bits = set()
    for y in range(rows):
        for x in range(cols):
            sx, sy = x * 5 // cols, y * 7 // rows
            if rows_5x7[sy][sx] == '#':
                bits.add((x, y))
    return bits


def glyph_bits(code, cols, rows):
    """A deterministic ink pattern for a glyph: a frame plus bits of the code."""
    bits = set()
    if code in (0, 32):
        return bits
    readable = readable_glyph(code, cols, rows)
    if readable is not None:
        return readable
    for y in range(rows):
        for x in range(cols):
            edge = x in (0, cols - 1) or y in (0, rows - 1)
            h = (code * 2654435761 + x * 40503 + y * 9973) & 0xFFFFFFFF
            if edge or (h >> 13) & 1:
                bits.add((x, y))
    return bits


def write_font(path, cell_w, cell_h, ink_w, ink_h):
    width, height = cell_w * 16, cell_h * 16
    pixels = [[(0, 0, 0)] * width for _ in range(height)]
    for code in range(256):
        cx, cy = (code % 16) * cell_w, (code // 16) * cell_h
        # Patterned codes: narrow glyphs for some, so proportional spacing
        # shows.
        readable = readable_glyph(code, ink_w, ink_h) is not None
        w = ink_w if readable or code % 3 else max(2, ink_w - 2)
        off_y = (cell_h - ink_h) // 2
        for (x, y) in glyph_bits(code, w, ink_h):
            pixels[cy + off_y + y][cx + 1 + x] = (255, 255, 255)
    write_tga(path, width, height, pixels)


def write_sprite(path):
    """A 24-bit sprite whose lower-left colour (magenta) is keyed out."""
    size = 24
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if abs(x - 12) + abs(y - 12) < 10:
                row.append((255, 255, 255) if (x + y) % 4 < 2 else (0, 160, 0))
            else:
                row.append((255, 0, 255))
        pixels.append(row)
    # Bottom-up rows, as many paint programs write them.
    write_tga(path, size, size, pixels, top_first=False)


def make_run_folder(folder, with_fonts=True, with_sprite=True, settings=None):
    graphics = os.path.join(folder, 'graphics')
    os.makedirs(graphics, exist_ok=True)
    os.makedirs(os.path.join(folder, 'settings'), exist_ok=True)
    if with_fonts:
        write_font(os.path.join(graphics, 'font_8_16.tga'), 8, 16, 5, 7)
        write_font(os.path.join(graphics, 'font_4_8.tga'), 4, 8, 3, 6)
    if with_sprite:
        write_sprite(os.path.join(graphics, 'testSprite.tga'))
    for key, value in (settings or {}).items():
        with open(os.path.join(folder, 'settings', key + '.ini'), 'w') as f:
            f.write(str(value))
