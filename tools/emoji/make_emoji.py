#!/usr/bin/env python3
"""Writes resources/emoji: emoji.json (the keyboard's sections and the bracket-code table) and one small
PNG per image name (faces for the codes, icons for the link markers). Standard library only.

Run from anywhere: python3 tools/emoji/make_emoji.py
"""
import colorsys
import json
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "emoji")
SIZE = 44  # pixels; drawn at 22 x 22 points

# Bracket code -> image name. Order matters only for the colours.
CODES = [
    ("[微笑]", "smile"), ("[大笑]", "laugh"), ("[哈哈]", "haha"), ("[害羞]", "shy"),
    ("[可爱]", "cute"), ("[调皮]", "naughty"), ("[眨眼]", "wink"), ("[亲亲]", "kiss"),
    ("[色]", "love"), ("[得意]", "proud"), ("[酷]", "cool"), ("[惊讶]", "surprise"),
    ("[疑问]", "question"), ("[思考]", "think"), ("[晕]", "dizzy"), ("[困]", "sleepy"),
    ("[睡]", "sleep"), ("[流汗]", "sweat"), ("[流泪]", "tears"), ("[大哭]", "cry"),
    ("[委屈]", "aggrieved"), ("[生气]", "angry"), ("[发怒]", "rage"), ("[鄙视]", "scorn"),
    ("[吐]", "vomit"), ("[衰]", "unlucky"), ("[可怜]", "pitiful"), ("[再见]", "bye"),
    ("[赞]", "like"), ("[鼓掌]", "clap"), ("[爱心]", "heart"), ("[心碎]", "heartbreak"),
    ("[玫瑰]", "rose"), ("[礼物]", "gift"), ("[蛋糕]", "cake"),
]
# The markers that tags and link markup leave before their label.
ICONS = [("[linkp]", "photo"), ("[linkv]", "video"), ("[linka]", "hyperlink")]

# The keyboard's five sections: the text each pick inserts.
SECTIONS = {
    "people": "😄 😃 😀 😊 😉 😍 😘 😚 😜 😝 😳 😁 😔 😌 😒 😞 😣 😢 😂 😭 😪 😥 😰 😅 "
              "😓 😩 😫 😨 😱 😠 😡 😤 😆 😋 😷 😎 😴 😵 😲 😈 😮 😬 😐 😕 😯 😇 😏 😑",
    "flower": "🐶 🐺 🐱 🐭 🐹 🐰 🐸 🐯 🐨 🐻 🐷 🐮 🐗 🐵 🐒 🐴 🐑 🐘 🐼 🐧 🐦 🐤 🐔 🐍 "
              "🐢 🐛 🐝 🐜 🐞 🐌 🐙 🐚 🐠 🐟 🐬 🐳 💐 🌸 🌷 🍀 🌹 🌻 🌺 🍁 🍃 🍂 🌴 🌵",
    "bell": "🎍 💝 🎎 🎒 🎓 🎏 🎆 🎇 🎐 🎑 🎃 👻 🎅 🎄 🎁 🎋 🎉 🎊 🎈 🎌 🔮 🎥 📷 📹 "
            "📼 💿 📀 💽 💾 💻 📱 📞 📟 📠 📡 📺 📻 🔊 🔔 📢 📣 ⏳ ⌛ ⏰ ⌚ 🔓 🔒 🔑",
    "vehicle": "🏠 🏡 🏫 🏢 🏣 🏥 🏦 🏪 🏩 🏨 💒 ⛪ 🏬 🏤 🌇 🌆 🏯 🏰 ⛺ 🏭 🗼 🗾 🗻 🌄 "
               "🌅 🌃 🗽 🌉 🎠 🎡 ⛲ 🎢 🚢 ⛵ 🚤 🚣 🚀 ✈ 💺 🚁 🚂 🚊 🚉 🚞 🚆 🚄 🚅 🚈",
    "number": "1⃣ 2⃣ 3⃣ 4⃣ 5⃣ 6⃣ 7⃣ 8⃣ 9⃣ 0⃣ 🔟 🔢 #⃣ 🔣 ⬆ ⬇ ⬅ ➡ 🔠 🔡 🔤 ↗ ↖ ↘ "
              "↙ ↔ ↕ 🔄 ◀ ▶ 🔼 🔽 ↩ ↪ ℹ ⏪ ⏩ ⏫ ⏬ ⤵ ⤴ 🆗 🔀 🔁 🔂 🆕 🆙 🆒",
}


def png(path, pixels, width, height):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def coverage(d):
    """Anti-aliased coverage of a shape edge at signed distance d (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def render(shape):
    """shape(x, y) -> list of (coverage, (r, g, b)) layers, painted in order over transparency."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0
            for cov, (cr, cg, cb) in shape(x, y):
                if cov <= 0:
                    continue
                r, g, b = r * (1 - cov) + cr * cov, g * (1 - cov) + cg * cov, b * (1 - cov) + cb * cov
                a = a + cov * (1 - a)
            row.append((int(r), int(g), int(b), int(round(a * 255))))
        rows.append(row)
    return rows


SAD = {"tears", "cry", "aggrieved", "angry", "rage", "scorn", "vomit", "unlucky", "pitiful", "heartbreak"}


def face(index, name):
    hue = (index * 0.137) % 1.0
    base = tuple(int(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.55, 1.0))
    dark = (60, 45, 40)
    c = SIZE / 2
    smile = -1 if name in SAD else 1
    mouth_w = 7 + index % 5

    def shape(x, y):
        layers = [(coverage(math.hypot(x - c, y - c) - (c - 2)), base)]
        for ex in (c - 7, c + 7):
            layers.append((coverage(math.hypot(x - ex, y - (c - 5)) - 2.6), dark))
        # mouth: a thin arc
        dx = x - c
        if abs(dx) <= mouth_w:
            arc_y = c + 8 - smile * (1 - (dx / mouth_w) ** 2) * -3
            layers.append((coverage(abs(y - arc_y) - 1.2), dark))
        return layers

    return render(shape)


def icon(name):
    blue = (62, 104, 162)
    c = SIZE / 2

    def rect_d(x, y, x0, y0, x1, y1):
        return max(x0 - x, x - x1, y0 - y, y - y1)

    def shape(x, y):
        if name == "photo":
            frame = rect_d(x, y, 6, 10, 38, 34)
            return [(coverage(frame), blue), (coverage(rect_d(x, y, 9, 13, 35, 31)), (255, 255, 255)),
                    (coverage(math.hypot(x - 16, y - 19) - 3), blue),
                    (coverage(max(y - 31, (x - 22) * 0.8 - (y - 20), (22 - x) * 0.8 - (y - 20))), blue)]
        if name == "video":
            # a play triangle: left edge x = 17, tip at (31, 22), corners at y 14 and 30
            slope = 8 / 14
            tri = max(17 - x, (abs(y - c) - (31 - x) * slope) / math.hypot(1, slope))
            return [(coverage(math.hypot(x - c, y - c) - (c - 4)), blue), (coverage(tri), (255, 255, 255))]
        # hyperlink: two linked rings
        ring1 = abs(math.hypot(x - 16, y - 24) - 7) - 2
        ring2 = abs(math.hypot(x - 28, y - 20) - 7) - 2
        return [(coverage(min(ring1, ring2)), blue)]

    return render(shape)


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, (_, name) in enumerate(CODES):
        png(os.path.join(OUT, name + ".png"), face(i, name), SIZE, SIZE)
    for _, name in ICONS:
        png(os.path.join(OUT, name + ".png"), icon(name), SIZE, SIZE)
    table = {key: " ".join(v.split()).split(" ") for key, v in SECTIONS.items()}
    table["codes"] = dict(CODES + ICONS)
    with open(os.path.join(OUT, "emoji.json"), "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
