#!/usr/bin/python3
"""Draws the two glyph atlases and the program icon into assets/.

    /usr/bin/python3 tools/make_assets.py

Fonts (installed from Debian's packages by scripts/install-deps.sh):
  - DejaVu Sans Condensed Bold (fonts-dejavu-core), Bitstream Vera / DejaVu licence:
    Latin letters, digits and punctuation;
  - IPAGothic (fonts-ipafont-gothic), IPA Font License v1.0: the half-width katakana.

Each atlas is 800 x 128 pixels: 50 x 8 cells of 16 x 16, the glyph of code c in cell c + 1.
"""
import io
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
KANA_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"

CELL = 16
K = 8  # supersampling: glyphs are drawn at 8x and averaged down, for soft edges
NORMAL = (30, 140, 35)
HILIGHT = (145, 250, 145)

# Stroke bounds of the normal atlas, in cell pixels (inclusive). The highlight is one pixel
# bolder on each side and must still leave columns 0, 14 and 15 dark.
LEFT, RIGHT = 3, 12
TOP, BOTTOM = 2, 15
LATIN_BASELINE = 14          # capitals and digits stand on row 13
LATIN_CAP_ROWS = 11          # rows 3..13
KANA_BASELINE = 14.5         # katakana sit on row 14
KANA_ROWS = 9                # rows 5..14, with the soft edges
KANA_STRETCH = 1.5           # half-width katakana widened to the blocky look of the face
HILIGHT_SPREAD = 6           # the highlight's extra boldness each side, in 1/K pixels


def cp932_char(code):
    return bytes([code]).decode("cp932")


def glyph_mask(char, font, baseline, bold, stretch=1.0):
    """Coverage of one glyph on a K-times cell, baseline at row `baseline`, fitted to bounds."""
    ascent, _ = font.getmetrics()
    big = Image.new("L", (CELL * K * 3, CELL * K * 3), 0)
    draw = ImageDraw.Draw(big)
    origin = (CELL * K, CELL * K)  # top-left of the text box; its baseline is origin y + ascent
    draw.text(origin, char, font=font, fill=255, stroke_width=bold, stroke_fill=255)
    box = big.getbbox()
    if box is None:
        return None
    glyph = big.crop(box)
    # Where the glyph lands on the cell at its natural size, baseline aligned.
    top = round(baseline * K) - (origin[1] + ascent - box[1])
    height = glyph.height
    width = round(glyph.width * stretch)
    # Squeeze what does not fit between the bounds (wide letters, long descenders).
    max_w = (RIGHT - LEFT + 1) * K
    if width > max_w:
        width = max_w
    if top < TOP * K:
        height -= TOP * K - top
        top = TOP * K
    # A glyph wholly below the baseline (the underscore) is raised to show on the last rows.
    top = min(top, (BOTTOM + 1) * K - min(height, 2 * K))
    if top + height > (BOTTOM + 1) * K:
        height = (BOTTOM + 1) * K - top
    glyph = glyph.resize((max(1, width), max(1, height)), Image.LANCZOS)
    left = round(((LEFT + RIGHT + 1) * K - width) / 2)
    cell = Image.new("L", (CELL * K, CELL * K), 0)
    cell.paste(glyph, (left, top))
    return cell


def ink_height(char, font):
    image = Image.new("L", (font.size * 3, font.size * 3), 0)
    ImageDraw.Draw(image).text((font.size, font.size), char, font=font, fill=255)
    box = image.getbbox()
    return box[3] - box[1]


def kana_size():
    """The font size at which the tallest katakana span KANA_ROWS rows."""
    probe = ImageFont.truetype(KANA_FONT, 100 * K)
    tallest = max(ink_height(cp932_char(c), probe) for c in range(166, 222))
    return round(100 * K * KANA_ROWS * K / tallest)


def draw_atlases():
    latin = ImageFont.truetype(LATIN_FONT, round(LATIN_CAP_ROWS / 0.729 * K))
    kana = ImageFont.truetype(KANA_FONT, kana_size())
    normal = Image.new("RGB", (50 * CELL, 8 * CELL), (0, 0, 0))
    hilight = Image.new("RGB", (50 * CELL, 8 * CELL), (0, 0, 0))
    for code in list(range(33, 127)) + list(range(166, 224)):
        char = cp932_char(code)
        if code < 127:
            mask = glyph_mask(char, latin, LATIN_BASELINE, bold=0)
        else:
            mask = glyph_mask(char, kana, KANA_BASELINE, bold=K // 3, stretch=KANA_STRETCH)
            # Katakana are mirrored about the middle of their stroke area.
            if mask is not None:
                area = mask.crop((LEFT * K, 0, (RIGHT + 1) * K, CELL * K))
                mask.paste(ImageOps.mirror(area), (LEFT * K, 0))
        if mask is None:
            continue
        bold = mask.filter(ImageFilter.MaxFilter(2 * HILIGHT_SPREAD + 1))
        cell_index = code + 1
        at = ((cell_index % 50) * CELL, (cell_index // 50) * CELL)
        for image, source, colour in ((normal, mask, NORMAL), (hilight, bold, HILIGHT)):
            small = source.resize((CELL, CELL), Image.BOX)
            # Keep the dark margins exact whatever the filter spread.
            ImageDraw.Draw(small).rectangle((0, 0, 0, CELL - 1), fill=0)
            ImageDraw.Draw(small).rectangle((14, 0, 15, CELL - 1), fill=0)
            # Coverage scales the colour: full strokes get it, soft edges fade to black.
            tile = blend_colour(small, colour)
            image.paste(tile, at)
    return normal, hilight


def blend_colour(coverage, colour):
    bands = [coverage.point(lambda v, c=c: round(v * c / 255)) for c in colour]
    return Image.merge("RGB", bands)


def save_jpeg(image, path):
    # Baseline, 8-bit, three components without chroma subsampling; libjpeg writes JFIF 1.01.
    image.save(path, "JPEG", quality=95, subsampling=0, optimize=False, progressive=False)


ICON_SIZES = (16, 24, 32, 48, 256)
ICON_GROUND = (0, 96, 0)
ICON_GLYPH = (0, 255, 64)


def icon_image(size):
    """A bright green mirrored katakana on a dark green rounded square, corners transparent: RGBA."""
    big = size * K
    shape = Image.new("L", (big, big), 0)
    ImageDraw.Draw(shape).rounded_rectangle((0, 0, big - 1, big - 1), radius=big * 6 // 32, fill=255)
    glyph = Image.new("L", (big, big), 0)
    font = ImageFont.truetype(KANA_FONT, big * 30 // 32)
    ImageDraw.Draw(glyph).text((big // 2, big // 2 + big // 32), "\uff7a", font=font, fill=255, anchor="mm",
                               stroke_width=big // 32, stroke_fill=255)
    glyph = ImageOps.mirror(glyph)
    picture = Image.composite(Image.new("RGB", (big, big), ICON_GLYPH), Image.new("RGB", (big, big), ICON_GROUND),
                              glyph)
    picture.putalpha(shape)
    # Averaged down from K times the size, so that every size has soft edges and corners.
    return picture.resize((size, size), Image.BOX)


def icon_bitmap(image):
    """An icon image as Windows stores the small sizes: a 32-bit bottom-up DIB with its AND mask."""
    size = image.width
    pixels = image.load()
    rows = []
    for y in reversed(range(size)):
        rows.append(b"".join(struct.pack("BBBB", *(lambda r, g, b, a: (b, g, r, a))(*pixels[x, y]))
                             for x in range(size)))
    mask_stride = (size + 31) // 32 * 4
    masks = []
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (pixels[x, y][3] == 0)
        masks.append((bits << (mask_stride * 8 - size)).to_bytes(mask_stride, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(masks)


def icon_png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False, compress_level=9)
    return out.getvalue()


def write_icon(path):
    """Every size Windows asks for, with alpha: BMP images up to 48 pixels, PNG for 256."""
    images = [icon_png(icon_image(s)) if s >= 256 else icon_bitmap(icon_image(s)) for s in ICON_SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in zip(ICON_SIZES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(directory + b"".join(images))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    normal, hilight = draw_atlases()
    save_jpeg(normal, os.path.join(root, "normal.jpg"))
    save_jpeg(hilight, os.path.join(root, "hilight.jpg"))
    write_icon(os.path.join(root, "ZarnekStyle.ico"))
    print("wrote assets/normal.jpg, assets/hilight.jpg, assets/ZarnekStyle.ico")


if __name__ == "__main__":
    sys.exit(main())
