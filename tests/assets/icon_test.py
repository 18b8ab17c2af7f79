#!/usr/bin/python3
"""The committed program icon: every size Windows shows (16, 24, 32, 48, 256), each 32-bit with
an alpha channel that leaves the rounded corners (nearly) transparent, the glyph bright on a dark ground."""
import io
import os
import struct
import unittest

from PIL import Image

ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ZarnekStyle.ico")


def entries(data):
    """(size, bit count, image bytes) of each directory entry."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    assert (reserved, kind) == (0, 1), "an icon file"
    result = []
    for i in range(count):
        w, h, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        assert w == h and colours == 0 and planes == 1
        result.append((w or 256, bits, data[offset:offset + length]))
    return result


def rgba(size, image):
    """The image as Pillow RGBA, whether it is stored as PNG or as a DIB with its AND mask."""
    if image.startswith(b"\x89PNG"):
        picture = Image.open(io.BytesIO(image))
        return picture if picture.mode == "RGBA" else None
    header, width, height, _, bits = struct.unpack_from("<IiiHH", image)
    assert (header, width, height, bits) == (40, size, 2 * size, 32), (header, width, height, bits)
    pixels = image[40:40 + size * size * 4]
    # Bottom-up BGRA rows.
    rows = [pixels[(size - 1 - y) * size * 4:(size - y) * size * 4] for y in range(size)]
    flat = b"".join(bytes((r[x + 2], r[x + 1], r[x], r[x + 3])) for r in rows for x in range(0, size * 4, 4))
    return Image.frombytes("RGBA", (size, size), flat)


class IconTest(unittest.TestCase):
    def test_every_size_has_alpha_transparent_corners_and_a_bright_glyph(self):
        with open(ICON, "rb") as f:
            images = entries(f.read())
        self.assertEqual(sorted(size for size, _, _ in images), [16, 24, 32, 48, 256])
        for size, bits, data in images:
            with self.subTest(size=size):
                self.assertEqual(bits, 32)
                picture = rgba(size, data)
                self.assertIsNotNone(picture, "an image with an alpha channel")
                self.assertEqual(picture.size, (size, size))
                alpha = picture.getchannel("A")
                for corner in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
                    self.assertLess(alpha.getpixel(corner), 16, corner)
                self.assertEqual(alpha.getpixel((size // 2, size // 2)), 255)
                self.assertTrue(any(0 < a < 255 for a in alpha.getdata()), "soft edges")
                r, g, b, _ = picture.getpixel((size // 2, 1))
                self.assertTrue(40 < g < 160 and r < 40, f"dark green ground: {(r, g, b)}")
                bright = sum(1 for r, g, b, a in picture.getdata() if g > 200 and a == 255)
                self.assertGreater(bright, size * size // 12, "a bright green glyph")


if __name__ == "__main__":
    unittest.main()
