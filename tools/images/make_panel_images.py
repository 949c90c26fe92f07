#!/usr/bin/env python3
"""Draws the share panel's and the drawer menu's icons into resources/images as <name>@2x.png.

Uses the shapes and the PNG writer of make_images.py (standard library only).

    tools/images/make_panel_images.py [output folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as m  # noqa: E402

GREEN = (26, 173, 25, 255)
LIME = (100, 200, 60, 255)
WEIBO = (230, 22, 45, 255)
QZONE = (250, 190, 30, 255)
QQ = (18, 150, 219, 255)
BLUE = (70, 130, 230, 255)
ORANGE = (240, 130, 30, 255)


def badge(colour, *marks):
    """A 50-point disc of `colour` with white marks on it."""
    return (50, 50, [(m.circle(25, 25, 25), colour)] + [(shape, m.WHITE) for shape in marks])


def small(*marks):
    """A 22-point menu icon in the theme colour."""
    return (22, 22, [(shape, m.THEME) for shape in marks])


IMAGES = {
    # Share panel.
    "分享_朋友圈": badge(LIME, m.ring(25, 25, 13, 3), m.circle(25, 25, 4)),
    "分享_微信": badge(GREEN, m.ellipse(21, 22, 11, 9), m.ellipse(31, 29, 9, 7.5)),
    "分享_微博": badge(WEIBO, m.ring(23, 28, 10, 3), m.circle(23, 28, 3)),
    "分享_QQ空间": badge(QZONE, m.polygon([(25, 11), (29, 21), (40, 21), (31, 28), (34, 39), (25, 32), (16, 39),
                                         (19, 28), (10, 21), (21, 21)])),
    "分享_QQ": badge(QQ, m.ellipse(25, 23, 8, 10), m.ellipse(25, 34, 12, 4)),
    "分享_复制链接": badge(BLUE, m.rrect_outline(12, 19, 16, 12, 6, 2.5), m.rrect_outline(22, 19, 16, 12, 6, 2.5)),
    "分享_举报": badge(ORANGE, m.rrect(23, 12, 4, 17, 2), m.circle(25, 35, 2.5)),
    # Drawer menu.
    "菜单_喜欢": small(m.minus(m.heart(11, 11, 19), m.heart(11, 11.4, 14.5))),
    "菜单_通知": small(m.rrect_outline(3, 4, 16, 12, 2, 1.6), m.polyline([(4, 5.5), (11, 11), (18, 5.5)], 1.6)),
    "菜单_评分": small(m.polygon([(11, 1.5), (13.6, 8), (20.5, 8.3), (15.1, 12.6), (17, 19.5), (11, 15.6),
                               (5, 19.5), (6.9, 12.6), (1.5, 8.3), (8.4, 8)])),
    "菜单_帮助": small(m.ring(11, 11, 9.5, 1.6), m.polyline([(8, 8.5), (9, 6.5), (12.5, 6.2), (14, 8.5), (11, 11),
                                                          (11, 13)], 1.6), m.circle(11, 16, 1.2)),
    "菜单_设置": small(m.ring(11, 11, 8.5, 2.5), m.circle(11, 11, 2.5)),
    "菜单_添加好友": (36, 36, m.person(15, 19, 26, m.WHITE) + [(m.plus(29, 10, 5, 2), m.WHITE)]),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "images")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, layers) in IMAGES.items():
        pw, ph, pixels = m.render(w, h, layers)
        with open(os.path.join(out, name + "@2x.png"), "wb") as f:
            f.write(m.png(pw, ph, pixels))
        print(f"{name}@2x.png {pw}x{ph}")


if __name__ == "__main__":
    main()
