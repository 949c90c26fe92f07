#!/usr/bin/env python3
"""Draws the app's named images (simple shapes) into resources/images as <name>@2x.png.

Standard library only. Each image is a list of layers painted in order; a layer is a shape (a test of
a point, in points) and a colour (RGBA 0-255, or a function of the point). Pixels are 3x3 supersampled.

    tools/images/make_images.py [output folder [name ...]]

Names limit the run to those images. Texts are drawn in the app's CJK font (glyphs.py).
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphs  # noqa: E402

SCALE = 2
SAMPLES = 3

THEME = (244, 186, 11, 255)  # the app's yellow accent
GREY = (98, 98, 98, 255)
LIGHT = (221, 221, 221, 255)
WHITE = (255, 255, 255, 255)
RED = (230, 60, 50, 255)


# ---- shapes: functions (x, y) -> bool, in points ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rrect(x0, y0, w, h, r):
    def inside(x, y):
        if x < x0 or y < y0 or x > x0 + w or y > y0 + h:
            return False
        dx = max(x0 + r - x, 0, x - (x0 + w - r))
        dy = max(y0 + r - y, 0, y - (y0 + h - r))
        return dx * dx + dy * dy <= r * r
    return inside


def rrect_outline(x0, y0, w, h, r, width):
    outer = rrect(x0, y0, w, h, r)
    inner = rrect(x0 + width, y0 + width, w - 2 * width, h - 2 * width, max(r - width, 0))
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def segment_distance(x, y, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    t = 0 if dx == 0 and dy == 0 else max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
    px, py = x1 + t * dx, y1 + t * dy
    return math.hypot(x - px, y - py)


def polyline(points, width):
    segs = list(zip(points, points[1:]))
    return lambda x, y: any(segment_distance(x, y, a[0], a[1], b[0], b[1]) <= width / 2 for a, b in segs)


def heart(cx, cy, size):
    # (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, scaled to about `size` wide, y pointing up.
    k = size / 2.3

    def inside(x, y):
        u = (x - cx) / k
        v = -(y - cy) / k + 0.1
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def everywhere(x, y):
    return True


def vertical_gradient(top, bottom, height):
    def colour(x, y):
        t = max(0, min(1, y / height))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


# ---- the images: name -> (width, height in points, layers) ----

def person(cx, cy, s, colour):
    return [(circle(cx, cy - 0.22 * s, 0.2 * s), colour),
            (minus(ellipse(cx, cy + 0.38 * s, 0.36 * s, 0.3 * s), lambda x, y: y > cy + 0.45 * s), colour)]


def play_triangle(cx, cy, s):
    return polygon([(cx - 0.35 * s, cy - 0.45 * s), (cx - 0.35 * s, cy + 0.45 * s), (cx + 0.45 * s, cy)])


def chevron_left(x0, y0, w, h, width):
    return polyline([(x0 + w - width / 2, y0 + width / 2), (x0 + width / 2, y0 + h / 2),
                     (x0 + w - width / 2, y0 + h - width / 2)], width)


def cross(cx, cy, s, width):
    return union(polyline([(cx - s, cy - s), (cx + s, cy + s)], width),
                 polyline([(cx - s, cy + s), (cx + s, cy - s)], width))


def plus(cx, cy, s, width):
    return union(polyline([(cx - s, cy), (cx + s, cy)], width), polyline([(cx, cy - s), (cx, cy + s)], width))


def check(cx, cy, s, width):
    return polyline([(cx - s, cy), (cx - 0.3 * s, cy + 0.7 * s), (cx + s, cy - 0.6 * s)], width)


def corners(size, inward, width):
    # Four L-shaped marks: at the corners (zoom in) or turned in towards the middle (zoom out).
    m, a = width, size * 0.32
    shapes = []
    for sx in (0, 1):
        for sy in (0, 1):
            dx, dy = (1 if sx == 0 else -1), (1 if sy == 0 else -1)
            cx, cy = (m if sx == 0 else size - m), (m if sy == 0 else size - m)
            if inward:
                vx, vy = cx + dx * a, cy + dy * a
                shapes.append(polyline([(vx - dx * a, vy), (vx, vy), (vx, vy - dy * a)], width))
            else:
                shapes.append(polyline([(cx + dx * a, cy), (cx, cy), (cx, cy + dy * a)], width))
    return union(*shapes)


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        t = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return polygon(pts)


def gear(cx, cy, r, teeth, tooth):
    shapes = [circle(cx, cy, r)]
    for i in range(teeth):
        t = 2 * math.pi * i / teeth
        ux, uy = math.cos(t), math.sin(t)
        vx, vy = -uy, ux
        w = tooth / 2
        shapes.append(polygon([(cx + ux * (r - 1) + vx * w, cy + uy * (r - 1) + vy * w),
                               (cx + ux * (r + tooth) + vx * w, cy + uy * (r + tooth) + vy * w),
                               (cx + ux * (r + tooth) - vx * w, cy + uy * (r + tooth) - vy * w),
                               (cx + ux * (r - 1) - vx * w, cy + uy * (r - 1) - vy * w)]))
    return union(*shapes)


def share_icon(colour, marks):
    return (50, 50, [(circle(25, 25, 25), colour)] + [(m, WHITE) for m in marks])


IMAGES = {
    # Placeholders and avatars.
    "默认头像": (80, 80, [(circle(40, 40, 40), LIGHT)] + person(40, 44, 56, WHITE)),
    "占底图片": (160, 90, [(everywhere, (236, 236, 236, 255)), (circle(80, 45, 18), (210, 210, 210, 255)),
                      (play_triangle(81, 45, 18), (245, 245, 245, 255))]),
    "background_img": (80, 80, [(everywhere, (236, 236, 236, 255))]),
    "个人中心背景": (260, 200, [(everywhere, vertical_gradient((250, 205, 60, 255), (240, 150, 20, 255), 200))]),
    "footerImage": (375, 49, [(everywhere, (250, 250, 250, 255)), (lambda x, y: y < 0.5, LIGHT)]),
    # Likes and follows.
    "点赞": (22, 22, [(minus(heart(11, 11, 19), heart(11, 11.4, 14.5)), GREY)]),
    "已点赞": (22, 22, [(heart(11, 11, 19), THEME)]),
    # Comment and share buttons of the video rows.
    "评论": (22, 22, [(rrect_outline(2, 3, 18, 13, 3, 1.6), GREY),
                    (minus(polygon([(6, 15), (6, 20.5), (11.5, 15)]), polygon([(7.6, 14), (7.6, 16.8), (10.4, 14)])),
                     GREY)]),
    "分享": (22, 22, [(polyline([(11, 3), (11, 14)], 1.6), GREY), (polyline([(7, 7), (11, 3), (15, 7)], 1.6), GREY),
                    (polyline([(4, 11), (4, 19.5), (18, 19.5), (18, 11)], 1.6), GREY)]),
    "关注-1": (50, 22, [(rrect(0, 0, 50, 22, 11), THEME), (plus(25, 11, 5, 2), WHITE)]),
    "已关注-1": (50, 22, [(rrect(0, 0, 50, 22, 11), LIGHT), (check(25, 11, 5, 2), WHITE)]),
    # The follow pills carry their word: most lists show no label of their own on them.
    "加关注": (60, 26, [(rrect_outline(0, 0, 60, 26, 13, 1), THEME), (glyphs.text("加关注", 12, 30, 13), THEME)]),
    "已关注": (60, 26, [(rrect_outline(0, 0, 60, 26, 13, 1), (180, 180, 180, 255)),
                     (glyphs.text("已关注", 12, 30, 13), GREY)]),
    "主页加关注": (14, 14, [(plus(7, 7, 5.5, 2), WHITE)]),
    # Title bar and search.
    "个人中心": (29, 29, person(14.5, 15.5, 24, WHITE)),
    "消息": (25, 25, [(rrect_outline(2, 5, 21, 15, 2, 1.6), WHITE),
                    (polyline([(3, 6.5), (12.5, 13.5), (22, 6.5)], 1.6), WHITE)]),
    "搜索": (20, 20, [(ring(8.5, 8.5, 7, 1.8), GREY), (polyline([(13.5, 13.5), (18.5, 18.5)], 2.2), GREY)]),
    "取消": (20, 20, [(cross(10, 10, 6, 2), WHITE)]),
    "返回": (30, 30, [(chevron_left(9, 6, 10, 18, 2.4), WHITE)]),
    # Playback.
    "播放": (56, 56, [(circle(28, 28, 28), (0, 0, 0, 110)), (ring(28, 28, 27, 2), WHITE),
                    (play_triangle(30, 28, 24), WHITE)]),
    "视频符号": (17, 17, [(rrect(0, 0, 17, 17, 3), (0, 0, 0, 110)), (play_triangle(9, 8.5, 9), WHITE)]),
    "CDPBack": (8, 16, [(chevron_left(0, 0, 8, 16, 1.8), WHITE)]),
    "CDPPlay": (20, 20, [(play_triangle(10, 10, 16), WHITE)]),
    "CDPPause": (20, 20, [(rrect(4, 3, 4, 14, 1), WHITE), (rrect(12, 3, 4, 14, 1), WHITE)]),
    "CDPZoomIn": (18, 18, [(corners(18, False, 1.8), WHITE)]),
    "CDPZoomOut": (18, 18, [(corners(18, True, 1.8), WHITE)]),
    "CDPSlider": (14, 14, [(circle(7, 7, 7), WHITE)]),
    # Recording.
    "拍照": (60, 60, [(ring(30, 30, 30, 4), WHITE), (circle(30, 30, 23), RED)]),
    "水印": (80, 30, [(rrect(0, 0, 80, 30, 6), (255, 255, 255, 90)), (play_triangle(16, 15, 14), (255, 255, 255, 200)),
                    (rrect(30, 11, 42, 8, 4), (255, 255, 255, 200))]),
    "watermask": (80, 30, [(rrect(0, 0, 80, 30, 6), (255, 255, 255, 90)),
                           (play_triangle(16, 15, 14), (255, 255, 255, 200)),
                           (rrect(30, 11, 42, 8, 4), (255, 255, 255, 200))]),
    # Profile editing.
    "选": (18, 18, [(ring(9, 9, 9, 1.5), THEME), (circle(9, 9, 5), THEME)]),
    "不选": (18, 18, [(ring(9, 9, 9, 1.5), (180, 180, 180, 255))]),
    # Comment bar and emoji keyboard.
    "表情包": (30, 30, [(ring(15, 15, 12, 1.6), GREY), (circle(11, 12.5, 1.6), GREY), (circle(19, 12.5, 1.6), GREY),
                     (minus(ring(15, 15, 7.5, 1.6), lambda x, y: y < 16), GREY)]),
    # The send button has no title of its own: the picture carries its word.
    "评论发送可选": (40, 30, [(rrect(0, 0, 40, 30, 5), THEME), (glyphs.text("发送", 13, 20, 15), WHITE)]),
    "评论发送不可选": (40, 30, [(rrect(0, 0, 40, 30, 5), LIGHT), (glyphs.text("发送", 13, 20, 15), WHITE)]),
    "keyboard_btn_delete": (25, 25, [(minus(polygon([(1, 12.5), (8, 5), (24, 5), (24, 20), (8, 20)]),
                                            polygon([(3.5, 12.5), (9, 6.8), (22.2, 6.8), (22.2, 18.2), (9, 18.2)])),
                                      GREY), (cross(15.5, 12.5, 3, 1.6), GREY)]),
    "keyboard_preview_bg": (102.5, 100, [(union(rrect(2, 2, 98.5, 56, 12), rrect(26, 40, 50.5, 58, 8)), WHITE),
                                         (minus(union(rrect(0, 0, 102.5, 60, 13), rrect(24, 38, 54.5, 62, 9)),
                                                union(rrect(2, 2, 98.5, 56, 12), rrect(26, 40, 50.5, 58, 8))),
                                          (190, 190, 190, 255))]),
    # Share panel.
    "分享_朋友圈": share_icon((80, 190, 80, 255), [ring(25, 25, 13, 3), circle(25, 25, 4)]),
    "分享_微信": share_icon((60, 180, 70, 255), [ellipse(21, 22, 10, 8), ellipse(31, 30, 8, 6.5)]),
    "分享_微博": share_icon((230, 80, 60, 255), [ellipse(24, 28, 13, 9)]),
    "分享_QQ空间": share_icon((250, 190, 40, 255), [star(25, 26, 14, 6)]),
    "分享_QQ": share_icon((60, 150, 230, 255), [ellipse(25, 27, 9, 12), circle(25, 15, 7)]),
    "分享_复制链接": share_icon((150, 150, 150, 255), [rrect_outline(10, 19, 18, 12, 6, 2.5),
                                                  rrect_outline(22, 19, 18, 12, 6, 2.5)]),
    "分享_举报": share_icon((240, 140, 40, 255), [rrect(22.5, 12, 5, 18, 2.5), circle(25, 36, 3)]),
    # Side drawer.
    "菜单_喜欢": (22, 22, [(minus(heart(11, 11, 19), heart(11, 11.4, 14.5)), GREY)]),
    "菜单_通知": (22, 22, [(union(polygon([(4, 16), (6, 13), (6, 9), (8, 5), (11, 4), (14, 5), (16, 9), (16, 13),
                                           (18, 16)]), circle(11, 18, 2)), GREY)]),
    "菜单_评分": (22, 22, [(minus(star(11, 11.5, 10, 4.5), star(11, 11.7, 7, 2.8)), GREY)]),
    "菜单_帮助": (22, 22, [(ring(11, 11, 10, 1.6), GREY),
                        (polyline([(8, 8.5), (9, 6.5), (11, 6), (13, 6.5), (14, 8.5), (11, 11), (11, 13)], 1.8), GREY),
                        (circle(11, 16, 1.2), GREY)]),
    "菜单_设置": (22, 22, [(minus(gear(11, 11, 7, 8, 2.5), circle(11, 11, 3)), GREY)]),
    "菜单_添加好友": (36, 36, person(15, 19, 24, WHITE) + [(plus(28, 10, 4, 2), WHITE)]),
    # Toast.
    "success": (37, 37, [(ring(18.5, 18.5, 18, 2), WHITE), (check(18.5, 18.5, 9, 2.5), WHITE)]),
}


def render(width, height, layers):
    pw, ph = round(width * SCALE), round(height * SCALE)
    pixels = bytearray(pw * ph * 4)
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for py in range(ph):
        for px in range(pw):
            r = g = b = a = 0.0  # premultiplied, 0..1
            for shape, colour in layers:
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape((px + ox) / SCALE, (py + oy) / SCALE):
                            hits += 1
                if not hits:
                    continue
                c = colour((px + 0.5) / SCALE, (py + 0.5) / SCALE) if callable(colour) else colour
                ca = c[3] / 255 * hits / SAMPLES ** 2
                r = c[0] / 255 * ca + r * (1 - ca)
                g = c[1] / 255 * ca + g * (1 - ca)
                b = c[2] / 255 * ca + b * (1 - ca)
                a = ca + a * (1 - ca)
            i = (py * pw + px) * 4
            if a > 0:
                pixels[i:i + 4] = bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)))
    return pw, ph, pixels


def png(width, height, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "images")
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[2:])
    for name, (w, h, layers) in IMAGES.items():
        if only and name not in only:
            continue
        pw, ph, pixels = render(w, h, layers)
        with open(os.path.join(out, name + "@2x.png"), "wb") as f:
            f.write(png(pw, ph, pixels))
        print(f"{name}@2x.png {pw}x{ph}")


if __name__ == "__main__":
    main()
