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
    # Limb darkening towards the lower left.
    limb = Image.new("L", size, 0)
    ImageDraw.Draw(limb).ellipse(
        (moon_x - moon_r - 14, moon_y - moon_r + 10, moon_x + moon_r - 14,
         moon_y + moon_r + 10), fill=0
    )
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
    sheen = glow((w, sea_h), (moon_x, 0), 1, 1, (0, 0, 0))
    column = Image.new("L", (w, sea_h), 0)
    ImageDraw.Draw(column).polygon(
        [(moon_x - 20, 0), (moon_x + 20, 0), (moon_x + 280, sea_h), (moon_x - 280, sea_h)],
        fill=38,
    )
    column = column.filter(ImageFilter.GaussianBlur(40))
    sheen = Image.composite(Image.new("RGB", (w, sea_h), (90, 100, 120)), sheen, column)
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
    pal_img.save(os.path.join(HERE, "background.png"), optimize=True)
    return pal_img


def main():
    splash()
    background()


if __name__ == "__main__":
    main()
