#!/usr/bin/python3
"""Draws the two glyph atlases and the program icon into assets/, and cuts the dialog's font and the
two glyph fonts that ZarnekStyle.scr carries.

    /usr/bin/python3 tools/make_assets.py [SETTINGS_GUIDE]

SETTINGS_GUIDE is the native build's settings_guide (default build/all/settings_guide): its
--shown-texts are every caption of the dialog and every text of the message boxes, and the font
holds just their characters and printable ASCII.

Fonts (installed from Debian's packages by scripts/install-deps.sh):
  - DejaVu Sans Condensed Bold (fonts-dejavu-core), Bitstream Vera / DejaVu licence:
    Latin letters, digits and punctuation;
  - IPAGothic (fonts-ipafont-gothic), IPA Font License v1.0: the half-width katakana;
  - IPAPGothic (fonts-ipafont-gothic), IPA Font License v1.0: the dialog's font, a subset renamed
    as the licence asks of a derived font (fontTools, python3-fonttools).

The two atlas fonts are cut too, to the characters the atlases hold, and renamed as their licences
ask (no "Bitstream" or "Vera" in the DejaVu one's names, no "IPA" in the IPAGothic one's): the
Windows program draws glyphs larger than the atlases' cells from them.

Each atlas is 800 x 128 pixels: 50 x 8 cells of 16 x 16, the glyph of code c in cell c + 1.
"""
import io
import os
import struct
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
KANA_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
DIALOG_SOURCE_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
DIALOG_FONT_FILE = "ZarnekStyleDialog.ttf"
DIALOG_FACE = "ZarnekStyle Dialog"  # SettingForm.cpp asks for it by this name
# The atlas fonts as the Windows program carries them (windows/GdiGlyphRaster.cpp asks for these
# faces): file, face, source font, what it is cut from, its licence.
LATIN_GLYPH_FONT = ("ZarnekStyleRainLatin.ttf", "ZarnekStyle Rain Latin", LATIN_FONT,
                    "DejaVu Sans Condensed Bold", "the Bitstream Vera Fonts licence with the DejaVu changes")
KANA_GLYPH_FONT = ("ZarnekStyleRainKana.ttf", "ZarnekStyle Rain Kana", KANA_FONT,
                   "IPAGothic 003.03", "the IPA Font License Agreement v1.0")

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


def dialog_characters(guide_tool):
    texts = subprocess.run([guide_tool, "--shown-texts"], check=True, capture_output=True).stdout.decode("utf-8")
    return sorted({ord(c) for c in texts if c >= " "} | set(range(0x20, 0x7F)))


def write_subset(path, source, characters, face, style, description):
    """A font cut from `source` to `characters`, every name record replaced but the copyright
    notice, version and licence links: a derived font may not carry the original's names.

    Embedded bitmaps go, so that every size is drawn from the outlines; the hinting stays.
    """
    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []  # no vertical or ligature forms: plain lines and single glyphs
    options.name_IDs = []
    options.notdef_outline = True
    options.drop_tables += ["EBDT", "EBLC", "EBSC"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    kept = {r.nameID: r.toUnicode() for r in TTFont(source)["name"].names
            if (r.platformID, r.langID) == (3, 0x409) and r.nameID in (0, 5, 13, 14)}
    names = font["name"]
    names.names = []
    for name_id, text in {**kept, 1: face, 2: style, 3: face + " " + kept[5], 4: face,
                          6: face.replace(" ", ""), 10: description}.items():
        names.setName(text, name_id, 3, 1, 0x409)
    # The full name stays "face" for the regular style and "face style" otherwise, as GDI lists it.
    if style != "Regular":
        names.setName(face + " " + style, 4, 3, 1, 0x409)
    font.save(path)


def write_dialog_font(path, characters):
    """The characters the dialog shows, cut from IPAPGothic, for systems without a Japanese UI face."""
    write_subset(path, DIALOG_SOURCE_FONT, characters, DIALOG_FACE, "Regular",
                 "The characters of the ZarnekStyle settings dialog, cut from IPAPGothic 003.03 "
                 "by tools/make_assets.py; under the IPA Font License Agreement v1.0.")


def atlas_characters(latin):
    """The characters of the atlas cells drawn from one of the two fonts, with the blank."""
    codes = range(32, 127) if latin else range(166, 224)
    return sorted({ord(cp932_char(c)) for c in codes} | {0x20})


def write_glyph_fonts(root):
    """The atlases' two fonts, cut to the atlases' characters, for glyphs drawn larger than a cell."""
    for (file, face, source, origin, licence), latin in ((LATIN_GLYPH_FONT, True), (KANA_GLYPH_FONT, False)):
        # The DejaVu face is bold: GDI then finds it when asked for a bold weight, as the atlases are.
        write_subset(os.path.join(root, file), source, atlas_characters(latin), face, "Bold" if latin else "Regular",
                     f"The characters of the ZarnekStyle glyph atlases, cut from {origin} by "
                     f"tools/make_assets.py; under {licence}.")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "assets")
    guide_tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "all", "settings_guide")
    normal, hilight = draw_atlases()
    save_jpeg(normal, os.path.join(root, "normal.jpg"))
    save_jpeg(hilight, os.path.join(root, "hilight.jpg"))
    write_icon(os.path.join(root, "ZarnekStyle.ico"))
    characters = dialog_characters(guide_tool)
    write_dialog_font(os.path.join(root, DIALOG_FONT_FILE), characters)
    write_glyph_fonts(root)
    print(f"wrote assets/normal.jpg, assets/hilight.jpg, assets/ZarnekStyle.ico, assets/{DIALOG_FONT_FILE} "
          f"({len(characters)} characters), assets/{LATIN_GLYPH_FONT[0]}, assets/{KANA_GLYPH_FONT[0]}")


if __name__ == "__main__":
    sys.exit(main())
