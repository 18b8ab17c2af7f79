#!/usr/bin/python3
"""The committed atlases against their fonts: which glyph sits in which cell, and which way the
katakana face. Glyphs are compared by correlation with a fresh rendering of the character."""
import os
import unittest

from PIL import Image, ImageDraw, ImageFont, ImageOps

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LATIN = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 96)
KANA = ImageFont.truetype("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 96)


def coverage(image):
    """Ink of a cell as 0..1 values, cropped to its ink box, at 16 x 16."""
    box = image.point(lambda v: 255 if v > 40 else 0).getbbox()
    return image.crop(box).resize((16, 16), Image.BILINEAR) if box else None


def cell(atlas, code):
    n = code + 1
    x, y = n % 50 * 16, n // 50 * 16
    return atlas.crop((x, y, x + 16, y + 16)).getchannel("G")


def rendering(code):
    char = bytes([code]).decode("cp932")
    font = LATIN if code < 128 else KANA
    image = Image.new("L", (192, 192), 0)
    ImageDraw.Draw(image).text((40, 20), char, font=font, fill=255)
    return image


def correlation(a, b):
    xs, ys = list(a.getdata()), list(b.getdata())
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    num = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    den = (sum((x - mx) ** 2 for x in xs) * sum((y - my) ** 2 for y in ys)) ** 0.5
    return num / den if den else 0.0


class AtlasTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.normal = Image.open(os.path.join(ROOT, "assets", "normal.jpg")).convert("RGB")
        cls.hilight = Image.open(os.path.join(ROOT, "assets", "hilight.jpg")).convert("RGB")

    def test_files_are_baseline_jfif_without_subsampling(self):
        for name in ("normal.jpg", "hilight.jpg"):
            image = Image.open(os.path.join(ROOT, "assets", name))
            self.assertEqual(image.size, (800, 128))
            self.assertEqual(image.mode, "RGB")
            self.assertEqual(image.info.get("jfif_version"), (1, 1))
            self.assertFalse(image.info.get("progressive"))
            self.assertEqual([(h, v) for _, h, v, _ in image.layer], [(1, 1)] * 3, "no chroma subsampling")

    def test_telling_codes_sit_in_their_cells(self):
        # Each cell of the mapping table looks more like its own character than its neighbours'.
        for code in (33, 48, 49, 65, 98, 99, 126, 166, 186, 221):
            got = coverage(cell(self.normal, code))
            scores = {c: correlation(got, coverage(rendering(c))) for c in (code - 1, code, code + 1)
                      if 33 <= c <= 126 or 166 <= c <= 221}
            if code >= 166:
                scores = {c: correlation(got, coverage(ImageOps.mirror(rendering(c)))) for c in scores}
            self.assertEqual(max(scores, key=scores.get), code, scores)

    def test_katakana_are_mirrored_and_latin_is_not(self):
        def faces_as_drawn(code):
            got = coverage(cell(self.normal, code))
            plain = correlation(got, coverage(rendering(code)))
            mirrored = correlation(got, coverage(ImageOps.mirror(rendering(code))))
            return plain, mirrored

        mirrored_wins = 0
        asymmetric = 0
        for code in range(166, 222):
            plain, mirrored = faces_as_drawn(code)
            if abs(plain - mirrored) > 0.1:
                asymmetric += 1
                mirrored_wins += mirrored > plain
        self.assertGreater(asymmetric, 30)
        self.assertGreaterEqual(mirrored_wins, asymmetric - 1)
        plain, mirrored = faces_as_drawn(0xBA)  # ko opens to the right
        self.assertGreater(mirrored, plain)
        for char in "FJLR7bdpq?":
            plain, mirrored = faces_as_drawn(ord(char))
            self.assertGreater(plain, mirrored, char)

    def test_space_and_undrawn_cells_are_black(self):
        for atlas in (self.normal, self.hilight):
            for code in [32, 0, 127] + list(range(129, 161)) + list(range(224, 253)):
                self.assertLess(max(cell(atlas, code).getdata()), 40, code)


if __name__ == "__main__":
    unittest.main()
