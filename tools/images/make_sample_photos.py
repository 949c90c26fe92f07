#!/usr/bin/env python3
"""Draws the sample pictures of the desktop photo library into resources/photos (PNG).

Standard library only; uses the PNG writer of make_images.py. Each picture is a small scene in plain
shapes and gradients, in a different shape (landscape, portrait, square) so the picker's centred
square can be seen to work.

    tools/images/make_sample_photos.py [output folder]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as m  # noqa: E402


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def sunset(x, y, w, h):
    sky = mix((255, 170, 70), (120, 60, 140), y / h)
    if (x - w * 0.5) ** 2 + (y - h * 0.55) ** 2 < (h * 0.18) ** 2:
        sky = (255, 230, 120)
    if y > h * 0.62 + math.sin(x / w * 9) * h * 0.03:
        sky = mix((40, 50, 90), (15, 20, 40), (y - h * 0.6) / (h * 0.4))
    return sky


def meadow(x, y, w, h):
    if y < h * 0.55:
        c = mix((110, 180, 240), (200, 230, 255), y / (h * 0.55))
        for cx, cy, r in ((0.3, 0.2, 0.08), (0.38, 0.22, 0.1), (0.7, 0.3, 0.07)):
            if (x - w * cx) ** 2 + (y - h * cy) ** 2 < (w * r) ** 2:
                c = (250, 250, 250)
        return c
    c = mix((120, 200, 90), (50, 130, 50), (y - h * 0.55) / (h * 0.45))
    if (x - w * 0.5) ** 2 / (w * 0.06) ** 2 + (y - h * 0.45) ** 2 / (h * 0.15) ** 2 < 1:
        c = (90, 60, 30)
    return c


def cat(x, y, w, h):
    c = mix((250, 220, 200), (240, 180, 160), y / h)
    cx, cy, r = w * 0.5, h * 0.55, w * 0.3
    ear = lambda ex: abs(x - ex) < (y - h * 0.18) * 0.6 and h * 0.18 < y < h * 0.35
    if (x - cx) ** 2 + (y - cy) ** 2 < r * r or ear(w * 0.32) or ear(w * 0.68):
        c = (245, 160, 60)
        for ex in (0.4, 0.6):
            if (x - w * ex) ** 2 + (y - h * 0.5) ** 2 < (w * 0.04) ** 2:
                c = (40, 40, 40)
        if (x - cx) ** 2 + (y - h * 0.62) ** 2 < (w * 0.025) ** 2:
            c = (230, 90, 110)
    return c


def city(x, y, w, h):
    c = mix((20, 30, 70), (70, 60, 120), y / h)
    for i, (bx, bw, bh) in enumerate(((0.05, 0.18, 0.5), (0.25, 0.15, 0.7), (0.43, 0.2, 0.45),
                                      (0.66, 0.13, 0.8), (0.82, 0.16, 0.55))):
        if w * bx <= x < w * (bx + bw) and y > h * (1 - bh):
            lit = (int(x / 8) + int(y / 10) + i) % 3 == 0
            c = (250, 220, 120) if lit and int(x) % 8 > 2 and int(y) % 10 > 3 else (35, 40, 60)
    return c


SCENES = {
    "sunset.png": (sunset, 480, 320),
    "meadow.png": (meadow, 320, 480),
    "cat.png": (cat, 360, 360),
    "city.png": (city, 480, 270),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "photos")
    os.makedirs(out, exist_ok=True)
    for name, (fn, w, h) in SCENES.items():
        rgba = bytearray(w * h * 4)
        for y in range(h):
            for x in range(w):
                i = (y * w + x) * 4
                rgba[i:i + 4] = bytes(fn(x + 0.5, y + 0.5, w, h) + (255,))
        with open(os.path.join(out, name), "wb") as f:
            f.write(m.png(w, h, rgba))


if __name__ == "__main__":
    main()
