#!/usr/bin/python3
"""Draws every picture and icon of Makhzan into this folder.

Run with Debian's Python and Pillow (python3-pil):

    /usr/bin/python3 resources/make_artwork.py

Everything is procedural with fixed random seeds, so a run on the same
Pillow and libjpeg versions gives the same files byte for byte.
"""

import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- helpers


def lerp(a, b, t):
    return a + (b - a) * t


def lerp_rgb(c0, c1, t):
    return tuple(int(round(lerp(x, y, t))) for x, y in zip(c0, c1))


def gradient_stops(stops, t):
    """Colour at t in [0, 1] along (position, colour) stops, smoothstepped."""
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            u = 0.0 if p1 == p0 else (t - p0) / (p1 - p0)
            u = u * u * (3 - 2 * u)
            return lerp_rgb(c0, c1, u)
    return stops[-1][1]


def vertical_gradient(size, stops):
    w, h = size
    column = Image.new("RGB", (1, h))
    px = column.load()
    for y in range(h):
        px[0, y] = gradient_stops(stops, y / max(1, h - 1))
    return column.resize((w, h), Image.NEAREST)


def glow(size, centre, radius, blur, colour, strength=255):
    """A soft round light: a disc blurred into a halo, as an RGB layer."""
    mask = Image.new("L", size, 0)
    cx, cy = centre
    ImageDraw.Draw(mask).ellipse(
        (cx - radius, cy - radius, cx + radius, cy + radius), fill=strength
    )
    mask = mask.filter(ImageFilter.GaussianBlur(blur))
    layer = Image.new("RGB", size, colour)
    return Image.composite(layer, Image.new("RGB", size, 0), mask)


# ---------------------------------------------------------------- splash


def wave_arc(x, y, length, amp, steps=8):
    """Points of one low wave crest: a shallow hump from x to x + length."""
    return [
        (x + length * i / steps, y - amp * math.sin(math.pi * i / steps))
        for i in range(steps + 1)
    ]

SPLASH_SIZE = (1280, 1024)
# The splash window stretches the picture into a box of 528 x 288 pixels, so
# the scene is drawn at that shape and squeezed: the moon comes out round on
# screen.
SPLASH_ASPECT = 528 / 288
HORIZON = 600


def splash():
    rnd = random.Random(1001)
    h = SPLASH_SIZE[1]
    w = int(round(h * SPLASH_ASPECT))
    size = (w, h)

    sky_stops = [
        (0.00, (2, 4, 18)),
        (0.30, (6, 14, 42)),
        (0.50, (14, 30, 72)),
        (HORIZON / h, (38, 62, 112)),
        (1.00, (38, 62, 112)),
    ]
    img = vertical_gradient(size, sky_stops)

    moon_x, moon_y, moon_r = int(w * 0.83), 160, 58

    # Moon halo, widest and faintest first.
    img = ImageChops.add(img, glow(size, (moon_x, moon_y), 150, 120, (40, 52, 80)))
    img = ImageChops.add(img, glow(size, (moon_x, moon_y), 80, 45, (70, 80, 100)))

    # A faint band of the galaxy across the upper left.
    band = Image.new("L", size, 0)
    bd = ImageDraw.Draw(band)
    band_stars = []
    for _ in range(2600):
        t = rnd.random()
        off = rnd.gauss(0, 55)
        x = lerp(-100, w * 0.62, t) + off * 0.45
        y = lerp(HORIZON * 0.95, -60, t) + off
        bd.ellipse((x - 9, y - 9, x + 9, y + 9), fill=rnd.randint(6, 16))
        band_stars.append((x + rnd.gauss(0, 20), y + rnd.gauss(0, 20)))
    band = band.filter(ImageFilter.GaussianBlur(22))
    img = ImageChops.add(img, Image.merge("RGB", (band, band, band.point(lambda v: v * 5 // 4))))

    # Stars: many faint points, a few brighter ones with a small halo.
    stars = Image.new("RGB", size, 0)
    halos = Image.new("RGB", size, 0)
    sd = ImageDraw.Draw(stars)
    hd = ImageDraw.Draw(halos)
    tints = [(255, 255, 255), (220, 230, 255), (255, 244, 220), (200, 215, 255)]
    positions = [(rnd.uniform(0, w), HORIZON * rnd.random() ** 1.3) for _ in range(1100)]
    positions += band_stars[:700]
    for x, y in positions:
        if y > HORIZON - 8 or math.hypot(x - moon_x, y - moon_y) < moon_r * 2.2:
            continue
        fade = 1 - (y / HORIZON) ** 2
        bright = rnd.random() ** 5
        r = 0.7 + 2.0 * bright
        level = (0.25 + 0.75 * bright) * (0.35 + 0.65 * fade)
        tint = rnd.choice(tints)
        colour = tuple(int(c * level) for c in tint)
        sd.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        if bright > 0.7:
            hr = r * 4
            hd.ellipse((x - hr, y - hr, x + hr, y + hr), fill=tuple(c // 3 for c in colour))
    stars = stars.filter(ImageFilter.GaussianBlur(0.6))
    halos = halos.filter(ImageFilter.GaussianBlur(5))
    img = ImageChops.screen(img, halos)
    img = ImageChops.screen(img, stars)

    # Moon: a pale disc, darker seas on it, a soft edge.
    disc = Image.new("L", size, 0)
    ImageDraw.Draw(disc).ellipse(
        (moon_x - moon_r, moon_y - moon_r, moon_x + moon_r, moon_y + moon_r), fill=255
    )
    disc = disc.filter(ImageFilter.GaussianBlur(1.2))
    face = Image.new("RGB", size, (246, 243, 226))
    maria = Image.new("L", size, 0)
    md = ImageDraw.Draw(maria)
    for dx, dy, rr, a in [
        (-20, -16, 18, 120), (8, -26, 13, 95), (20, 2, 19, 105), (-10, 16, 12, 90),
        (-30, 8, 8, 80), (26, 26, 9, 70), (2, 34, 6, 60), (-2, -4, 7, 55),
    ]:
        md.ellipse(
            (moon_x + dx - rr, moon_y + dy - rr, moon_x + dx + rr, moon_y + dy + rr), fill=a
        )
    maria = maria.filter(ImageFilter.GaussianBlur(4))
    face = Image.composite(Image.new("RGB", size, (178, 180, 176)), face, maria)
    # Limb darkening towards the lower left: the disc minus a shifted disc.
    ring = Image.new("L", size, 0)
    ImageDraw.Draw(ring).ellipse(
        (moon_x - moon_r, moon_y - moon_r, moon_x + moon_r, moon_y + moon_r), fill=90
    )
    inner = Image.new("L", size, 0)
    ImageDraw.Draw(inner).ellipse(
        (moon_x - moon_r + 16, moon_y - moon_r - 6, moon_x + moon_r + 6,
         moon_y + moon_r - 16), fill=90
    )
    shade = ImageChops.subtract(ring, inner).filter(ImageFilter.GaussianBlur(10))
    face = Image.composite(Image.new("RGB", size, (170, 172, 175)), face, shade)
    img = Image.composite(face, img, disc)

    # Sea.
    sea_h = h - HORIZON
    sea = vertical_gradient(
        (w, sea_h),
        [(0.0, (22, 40, 80)), (0.15, (12, 26, 58)), (0.6, (5, 13, 34)), (1.0, (2, 6, 18))],
    )
    waves = Image.new("RGB", (w, sea_h), 0)
    troughs = Image.new("RGB", (w, sea_h), 0)
    glints = Image.new("RGB", (w, sea_h), 0)
    wd = ImageDraw.Draw(waves)
    td = ImageDraw.Draw(troughs)
    gd = ImageDraw.Draw(glints)
    y = 1.0
    while y < sea_h:
        d = y / sea_h  # 0 at the horizon, 1 at the bottom edge
        thick = 0.8 + 5.0 * d ** 1.3
        x = rnd.uniform(-200, 0)
        while x < w:
            length = (25 + 260 * d ** 1.2) * rnd.uniform(0.4, 1.6)
            lift = int((14 + 22 * (1 - d)) * rnd.uniform(0.5, 1.2))
            yy = y + rnd.uniform(-0.5, 0.5) * thick
            amp = thick * rnd.uniform(0.3, 1.0)
            crest = wave_arc(x, yy, length, amp)
            wd.line(crest, fill=(lift // 2, lift * 2 // 3, lift), width=max(1, int(thick * 0.6)))
            td.line(wave_arc(x + length * 0.1, yy + thick, length * 0.8, amp * 0.8),
                    fill=(10, 12, 14), width=max(1, int(thick * 0.8)))
            # Moonlight on the water: a path of glints under the moon that
            # widens towards the viewer.
            spread = 24 + 300 * d ** 1.1
            mid = x + length / 2
            g = math.exp(-((mid - moon_x) / spread) ** 2)
            if rnd.random() < g * 0.9:
                gl = length * rnd.uniform(0.2, 0.7)
                strength = g * (0.35 + 0.65 * (1 - d) ** 1.5) * rnd.uniform(0.4, 1.0)
                c = (int(225 * strength), int(228 * strength), int(235 * strength))
                gd.line(wave_arc(mid - gl / 2, yy - amp * 0.6, gl, amp * 0.4), fill=c,
                        width=max(1, int(thick * 0.6)))
            x += length + rnd.uniform(4, 30) * (0.4 + d)
        y += thick * rnd.uniform(1.4, 2.2)
    waves = waves.filter(ImageFilter.GaussianBlur(0.8))
    troughs = troughs.filter(ImageFilter.GaussianBlur(1.0))
    glints = glints.filter(ImageFilter.GaussianBlur(0.7))
    sea = ImageChops.add(sea, waves)
    sea = ImageChops.subtract(sea, troughs)
    # A faint sheen beneath the glints so the path reads as one.
    column = Image.new("L", (w, sea_h), 0)
    ImageDraw.Draw(column).polygon(
        [(moon_x - 20, 0), (moon_x + 20, 0), (moon_x + 280, sea_h), (moon_x - 280, sea_h)],
        fill=38,
    )
    column = column.filter(ImageFilter.GaussianBlur(40))
    sheen = Image.composite(Image.new("RGB", (w, sea_h), (90, 100, 120)),
                            Image.new("RGB", (w, sea_h), 0), column)
    sea = ImageChops.add(sea, sheen)
    sea = ImageChops.screen(sea, glints)
    img.paste(sea, (0, HORIZON))

    # A thin haze along the horizon.
    haze = Image.new("L", size, 0)
    ImageDraw.Draw(haze).rectangle((0, HORIZON - 3, w, HORIZON + 2), fill=60)
    haze = haze.filter(ImageFilter.GaussianBlur(4))
    img = Image.composite(Image.new("RGB", size, (70, 95, 140)), img, haze)

    img = img.resize(SPLASH_SIZE, Image.LANCZOS)
    img.save(os.path.join(HERE, "splash.jpg"), quality=85, optimize=True)
    return img


# ---------------------------------------------------------------- background

BACKGROUND_SIZE = (824, 681)
# The light panels that the main window's controls sit on (inclusive pixels).
UPPER_PANEL = (45, 40, 612, 212)
UPPER_STRIP_BOTTOM = 67  # light grey along the top 28 rows of the upper panel
LOWER_PANEL = (45, 248, 612, 632)
PANEL_WHITE = (255, 255, 255)
PANEL_GREY = (243, 243, 243)

PINK_DEEP = (190, 16, 96)
PINK = (232, 52, 136)
PINK_LIGHT = (255, 168, 206)
GREEN_DEEP = (0, 96, 58)
GREEN = (24, 168, 84)
GREEN_LIGHT = (156, 232, 140)
CREAM = (255, 246, 236)

SS = 3  # supersampling factor for smooth edges


def star_points(cx, cy, r_out, r_in, points=8, turn=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + math.pi * i / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def petal_points(cx, cy, angle, start, length, width, steps=16):
    """An almond-shaped petal along a ray from the centre."""
    ca, sa = math.cos(angle), math.sin(angle)
    side1, side2 = [], []
    for i in range(steps + 1):
        t = i / steps
        along = start + length * t
        half = width / 2 * math.sin(math.pi * t) ** 0.8
        side1.append((cx + along * ca - half * sa, cy + along * sa + half * ca))
        side2.append((cx + along * ca + half * sa, cy + along * sa - half * ca))
    return side1 + side2[::-1]


def circle(draw, cx, cy, r, **kw):
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), **kw)


def medallion(draw, cx, cy, r):
    """A round eight-petalled rosette in rings of pink and green."""
    k = SS
    circle(draw, cx, cy, r + 3 * k, fill=CREAM)
    circle(draw, cx, cy, r, fill=GREEN_DEEP)
    circle(draw, cx, cy, r * 0.93, fill=PINK_DEEP)
    for i in range(16):
        a = math.pi * i / 8
        draw.polygon(petal_points(cx, cy, a, r * 0.30, r * 0.62, r * 0.20), fill=PINK)
    for i in range(8):
        a = math.pi * i / 4 + math.pi / 8
        draw.polygon(petal_points(cx, cy, a, r * 0.18, r * 0.74, r * 0.34), fill=GREEN)
        draw.polygon(petal_points(cx, cy, a, r * 0.30, r * 0.50, r * 0.16), fill=GREEN_LIGHT)
    for i in range(24):
        a = math.pi * i / 12
        circle(draw, cx + r * 0.965 * math.cos(a), cy + r * 0.965 * math.sin(a), 2 * k,
               fill=CREAM)
    draw.polygon(star_points(cx, cy, r * 0.40, r * 0.26, 8, math.pi / 8), fill=CREAM)
    draw.polygon(star_points(cx, cy, r * 0.32, r * 0.21, 8, math.pi / 8), fill=PINK_DEEP)
    circle(draw, cx, cy, r * 0.13, fill=GREEN_LIGHT)
    circle(draw, cx, cy, r * 0.06, fill=PINK)


def background():
    w, h = BACKGROUND_SIZE
    W, H = w * SS, h * SS
    k = SS
    img = Image.new("RGB", (W, H), PINK_DEEP)
    d = ImageDraw.Draw(img)

    # Diagonal bands, pink on pink, piped with green.
    band = 34 * k
    for i in range(-(H // band) - 2, W // band + 2):
        x0 = i * band
        poly = [(x0, 0), (x0 + band, 0), (x0 + band - H, H), (x0 - H, H)]
        if i % 2 == 0:
            d.polygon(poly, fill=PINK)
        d.line([(x0, 0), (x0 - H, H)], fill=GREEN_DEEP, width=3 * k)

    # Interlaced circles on a square lattice, with a small star at each crossing.
    step = 48 * k
    for gy in range(-1, H // step + 2):
        for gx in range(-1, W // step + 2):
            circle(d, gx * step, gy * step, step, outline=GREEN_LIGHT, width=2 * k)
    for gy in range(-1, H // step + 2):
        for gx in range(-1, W // step + 2):
            cx, cy = gx * step, gy * step
            d.polygon(star_points(cx, cy, 11 * k, 6 * k, 8, math.pi / 8), fill=GREEN)
            circle(d, cx, cy, 3 * k, fill=PINK_LIGHT)
            mx, my = cx + step / 2, cy + step / 2
            d.polygon(star_points(mx, my, 6 * k, 2.5 * k, 4), fill=CREAM)

    # Soft shadows under the panels.
    shadow = Image.new("L", (W, H), 0)
    sd = ImageDraw.Draw(shadow)
    for x0, y0, x1, y1 in (UPPER_PANEL, LOWER_PANEL):
        sd.rectangle(((x0 + 2) * k, (y0 + 4) * k, (x1 + 9) * k, (y1 + 10) * k), fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(5 * k))
    img = Image.composite(Image.new("RGB", (W, H), (40, 0, 24)), img, shadow)
    d = ImageDraw.Draw(img)

    # Frames round the panels: green, a cream line, green again.
    for x0, y0, x1, y1 in (UPPER_PANEL, LOWER_PANEL):
        for grow, colour in ((7, GREEN_DEEP), (5, CREAM), (4, GREEN), (1, GREEN_DEEP)):
            d.rectangle(((x0 - grow) * k, (y0 - grow) * k, (x1 + 1 + grow) * k - 1,
                         (y1 + 1 + grow) * k - 1), fill=colour)

    # Medallions in the right-hand column.
    medallion(d, 718 * k, 226 * k, 84 * k)
    medallion(d, 718 * k, 470 * k, 84 * k)

    # Border: deep green with a cream line and a row of pink beads.
    bw = 10 * k
    for rect in ((0, 0, W, bw), (0, H - bw, W, H), (0, 0, bw, H), (W - bw, 0, W, H)):
        d.rectangle(rect, fill=GREEN_DEEP)
    d.rectangle((bw, bw, W - bw - 1, H - bw - 1), outline=CREAM, width=2 * k)
    half = bw / 2
    for x in range(int(half), W, 16 * k):
        circle(d, x, half, 2.5 * k, fill=PINK_LIGHT)
        circle(d, x, H - half, 2.5 * k, fill=PINK_LIGHT)
    for y in range(int(half), H, 16 * k):
        circle(d, half, y, 2.5 * k, fill=PINK_LIGHT)
        circle(d, W - half, y, 2.5 * k, fill=PINK_LIGHT)

    img = img.resize((w, h), Image.LANCZOS)

    # Few colours keep the file small; the two panel colours are added to
    # the palette by hand so the panels stay exact.
    pal_img = img.quantize(colors=126, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = pal_img.getpalette()[: 126 * 3]
    palette += list(PANEL_WHITE) + list(PANEL_GREY)
    pal_img.putpalette(palette)
    white, grey = 126, 127
    pd = ImageDraw.Draw(pal_img)
    x0, y0, x1, y1 = UPPER_PANEL
    pd.rectangle((x0, y0, x1, y1), fill=white)
    pd.rectangle((x0, y0, x1, UPPER_STRIP_BOTTOM), fill=grey)
    pd.rectangle(LOWER_PANEL, fill=white)
    check_panels(pal_img.convert("RGB"))
    pal_img.save(os.path.join(HERE, "background.png"), optimize=True)
    return pal_img


def check_panels(img):
    """The controls are laid out on the panels, so they must be exact."""
    x0, y0, x1, y1 = UPPER_PANEL
    expected = [
        ((x0, y0, x1 + 1, UPPER_STRIP_BOTTOM + 1), PANEL_GREY),
        ((x0, UPPER_STRIP_BOTTOM + 1, x1 + 1, y1 + 1), PANEL_WHITE),
        ((LOWER_PANEL[0], LOWER_PANEL[1], LOWER_PANEL[2] + 1, LOWER_PANEL[3] + 1), PANEL_WHITE),
    ]
    for box, colour in expected:
        colours = img.crop(box).getcolors()
        assert colours is not None and len(colours) == 1 and colours[0][1] == colour, (box, colours)
    # Just outside each panel is ornament, not panel colour.
    for x0, y0, x1, y1 in (UPPER_PANEL, LOWER_PANEL):
        for x, y in ((x0 - 1, y0), (x1 + 1, y0), (x0, y0 - 1), (x0, y1 + 1)):
            assert img.getpixel((x, y)) not in (PANEL_WHITE, PANEL_GREY), (x, y)


# ---------------------------------------------------------------- icons

ICON_SS = 8  # icons are drawn this many times larger, then scaled down


def scaled_down(big, size):
    """Scale an RGBA drawing down with premultiplied alpha (no dark fringes)."""
    return big.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")


def darker(colour, f=0.7):
    return tuple(int(c * f) for c in colour)


# Goods on each shelf of the store icon: (left, right, height) as fractions
# of the opening's width and of the height between two shelves.
SHELF_GOODS = [
    [(0.06, 0.30, 0.70, PINK_DEEP), (0.36, 0.56, 0.55, GREEN), (0.64, 0.94, 0.78, PINK)],
    [(0.06, 0.38, 0.80, GREEN), (0.46, 0.66, 0.62, PINK_LIGHT), (0.72, 0.94, 0.70, PINK_DEEP)],
    [(0.06, 0.26, 0.60, PINK), (0.32, 0.62, 0.80, PINK_DEEP), (0.70, 0.94, 0.64, GREEN)],
]
SHELF_GOODS_SMALL = [[(0.08, 0.44, 0.75, PINK_DEEP), (0.56, 0.92, 0.75, PINK_DEEP)]]


def store_icon(size):
    """The program's icon: a pink-roofed green store with stocked shelves."""
    S = size * ICON_SS
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    small = size <= 16
    line = S * (0.07 if small else 0.05 if size <= 32 else 0.035)

    # Body.
    d.rounded_rectangle((0.12 * S, 0.40 * S, 0.88 * S, 0.96 * S), radius=S * 0.05,
                        fill=GREEN_DEEP)
    d.rounded_rectangle(
        (0.12 * S + line, 0.40 * S + line, 0.88 * S - line, 0.96 * S - line),
        radius=S * 0.03, fill=GREEN,
    )
    # Roof: a gable with a lighter underside and eaves past the walls.
    d.polygon([(0.02 * S, 0.48 * S), (0.5 * S, 0.04 * S), (0.98 * S, 0.48 * S)], fill=PINK_DEEP)
    d.polygon(
        [(0.02 * S + 2.4 * line, 0.48 * S - line), (0.5 * S, 0.04 * S + 1.7 * line),
         (0.98 * S - 2.4 * line, 0.48 * S - line)],
        fill=PINK,
    )
    if size >= 48:
        d.polygon(star_points(0.5 * S, 0.32 * S, 0.075 * S, 0.04 * S, 8, math.pi / 8),
                  fill=CREAM)
    # Open front with stocked shelves.
    if small:
        ox0, oy0, ox1, oy1 = 0.25 * S, 0.56 * S, 0.75 * S, 0.96 * S - line
        goods = SHELF_GOODS_SMALL
    else:
        ox0, oy0, ox1, oy1 = 0.24 * S, 0.54 * S, 0.76 * S, 0.96 * S - line
        goods = SHELF_GOODS[:2] if size <= 32 else SHELF_GOODS
    d.rectangle((ox0, oy0, ox1, oy1), fill=CREAM)
    board = max(line * 0.8, S / size)  # at least one pixel after scaling
    gap = (oy1 - oy0 - board * 0.5) / len(goods)
    ow = ox1 - ox0
    for r, row in enumerate(goods):
        y = oy0 + gap * (r + 1)
        for left, right, height, colour in row:
            rect = (ox0 + ow * left, y - gap * height, ox0 + ow * right, y)
            if small:
                d.rectangle(rect, fill=colour)
            else:
                d.rectangle(rect, fill=colour, outline=darker(colour),
                            width=max(1, int(line * 0.45)))
        if r < len(goods) - 1 or not small:
            d.rectangle((ox0, y, ox1, y + board), fill=GREEN_DEEP)
    d.rectangle((ox0, oy0, ox1, oy1), outline=GREEN_DEEP, width=int(board))
    return scaled_down(img, size)


def moon_icon(size):
    """The splash window's icon: a crescent moon over the night sea."""
    S = size * ICON_SS
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    sea_top = 0.64 * S
    d.rectangle((0, 0, S, S), fill=(10, 20, 58))
    d.rectangle((0, sea_top, S, S), fill=(14, 44, 96))
    # Crescent: a disc with an offset disc cut out.
    cx, cy, r = S * 0.48, S * 0.36, S * 0.25
    moon = Image.new("L", (S, S), 0)
    ImageDraw.Draw(moon).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    cut = Image.new("L", (S, S), 0)
    cr = r * 0.86
    ccx, ccy = cx + r * 0.42, cy - r * 0.2
    ImageDraw.Draw(cut).ellipse((ccx - cr, ccy - cr, ccx + cr, ccy + cr), fill=255)
    moon = ImageChops.subtract(moon, cut)
    img.paste((250, 236, 170, 255), (0, 0), moon)
    if size >= 32:
        for sx, sy, sr in ((0.2, 0.18, 0.025), (0.83, 0.3, 0.022), (0.72, 0.12, 0.016)):
            circle(d, sx * S, sy * S, sr * S, fill=(230, 235, 255))
    # Waves, and the moon's light on them.
    lw = int(S * (0.075 if size <= 16 else 0.05))
    period = S / 2.5
    for row, y in enumerate([0.74, 0.89]):
        shift = period * 0.25 * row
        pts = [(x, y * S - S * 0.022 * math.sin(2 * math.pi * (x + shift) / period))
               for x in range(-lw, S + lw, max(1, S // 96))]
        d.line(pts, fill=(120, 170, 235), width=lw, joint="curve")
    if size >= 32:
        for gy, half in ((0.68, 0.10), (0.815, 0.07), (0.955, 0.05)):
            d.line((cx - half * S, gy * S, cx + half * S, gy * S), fill=(250, 236, 170),
                   width=int(S * 0.025))
    corners = Image.new("L", (S, S), 0)
    ImageDraw.Draw(corners).rounded_rectangle((0, 0, S - 1, S - 1), radius=S * 0.18, fill=255)
    img.putalpha(corners)
    return scaled_down(img, size)


def dib_entry(icon, bits):
    """One icon image as a Windows DIB: colour bitmap plus AND mask."""
    w, h = icon.size
    alpha = icon.getchannel("A")
    opaque = alpha.point(lambda a: 255 if a >= 128 else 0)
    if bits == 32:
        palette = b""
        rgba = icon.tobytes("raw", "BGRA")
        rows = [rgba[y * w * 4:(y + 1) * w * 4] for y in range(h)]
    else:
        colours = 1 << bits
        # Edge pixels are matted on dark blue-grey so they blend on most desktops.
        flat = Image.alpha_composite(Image.new("RGBA", icon.size, (40, 40, 60, 255)), icon)
        pal = flat.convert("RGB").quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT,
                                           dither=Image.Dither.NONE)
        entries = pal.getpalette()[: (colours - 1) * 3]
        entries += [0, 0, 0] * (colours - len(entries) // 3)
        palette = b"".join(
            bytes((entries[i + 2], entries[i + 1], entries[i], 0)) for i in range(0, colours * 3, 3)
        )
        # Transparent pixels take the last entry, black, as the AND mask expects.
        idx = Image.composite(pal, Image.new("P", icon.size, colours - 1), opaque)
        data = idx.tobytes()
        rows = []
        for y in range(h):
            row = data[y * w:(y + 1) * w]
            if bits == 4:
                row = bytes((row[i] << 4) | (row[i + 1] if i + 1 < w else 0)
                            for i in range(0, w, 2))
            rows.append(row)
    pad = lambda b: b + b"\0" * (-len(b) % 4)
    xor = b"".join(pad(r) for r in reversed(rows))
    mask_rows = []
    mbytes = opaque.tobytes()
    for y in range(h):
        bits_row = bytearray((w + 7) // 8)
        for x in range(w):
            if not mbytes[y * w + x]:
                bits_row[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(pad(bytes(bits_row)))
    and_mask = b"".join(reversed(mask_rows))
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bits, 0, len(xor) + len(and_mask),
                         0, 0, (1 << bits) if bits < 32 else 0, 0)
    return header + palette + xor + and_mask


def write_ico(path, images, depths):
    """A classic multi-image .ico: every size at every colour depth."""
    entries = [(im, bits) for im in images for bits in depths]
    blobs = [dib_entry(im, bits) for im, bits in entries]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for (im, bits), blob in zip(entries, blobs):
        w, h = im.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16 if bits == 4 else 0, 0, 1, bits,
                           len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def icons():
    folder = os.path.join(HERE, "icons")
    os.makedirs(folder, exist_ok=True)
    store = {n: store_icon(n) for n in (16, 32, 48, 128, 256)}
    moon = {n: moon_icon(n) for n in (16, 32, 48)}
    for n, im in store.items():
        im.save(os.path.join(folder, "makhzan-%d.png" % n), optimize=True)
    for n, im in moon.items():
        im.save(os.path.join(folder, "splash-%d.png" % n), optimize=True)
    write_ico(os.path.join(HERE, "makhzan.ico"), [store[n] for n in (48, 32, 16)], (32, 8, 4))
    write_ico(os.path.join(HERE, "splash.ico"), [moon[n] for n in (48, 32, 16)], (32, 8))


def main():
    splash()
    background()
    icons()


if __name__ == "__main__":
    main()
