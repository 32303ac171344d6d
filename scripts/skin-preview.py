#!/usr/bin/env python3
"""Draws a preview of one skin form from its source and the rendered artwork, for looking at the design
before the form's code exists: each control's resting picture at its place, a form's template panels
filled from their template forms, and the texts of the language file in the control's font colour.

    scripts/skin-preview.py SKINSRC ART_FOLDER LANGUAGE FORM SCALE OUT.png [PANEL]

PANEL names the one panel control of the form drawn (the others are hidden, as at start); the explorer's
lists and the clock show sample content. Texts are drawn on one line (no wrapping or ellipsis) and
widgets the device draws (calendars) are left out.

It writes an SVG that places sub-rectangles of the rendered pictures (<name>_x<scale>.png) and renders it
with rsvg-convert. Nine-part pictures are drawn stretched, which is close enough for a look.
"""
import os
import re
import subprocess
import sys

RESTING = ("Background", "Normal", "State0Normal", "Off", "Disabled", "Progress")
SHOWN_PANEL = "PanelFileExplorer"
SAMPLE_TEXT = {"frmTitle": "Interview 2026-12-26.wav", "frmInfo": "44kHz 16bit mono", "frmSpeed": "x1.0",
               "frmCaption": "Replace file", "frmMessage": "Interview.wav already exists. Replace it?",
               "txtTitle": "Birds at dawn", "txtArtist": "Field recording", "txtYear": "2026",
               "frmFileName": "Interview 2026-12-26.wav"}
SAMPLE_ROWS = (("IconFolder", "Recordings", "", ""), ("Iconwav", "Interview 2026-12-26.wav", "26.12.26", "4.1 MB"),
               ("Iconmp3", "Lecture on sound.mp3", "24.12.26", "12 MB"), ("Iconogg", "Birds at dawn.ogg", "20.12.26", "2.3 MB"),
               ("Iconm3u", "Evening.m3u", "18.12.26", "1 KB"))


def parse(path, forms=None):
    forms = {} if forms is None else forms
    stack = []
    folder = os.path.dirname(path)
    for raw in open(path, encoding="utf-8"):
        words = re.findall(r'"[^"]*"|\S+', raw)
        if not words or words[0].startswith("#"):
            continue
        key = words[0]
        if key == "include":
            sub = parse_props(os.path.join(folder, words[1]))
            if stack:
                stack[-1]["props"].extend(sub)
            continue
        if key == "form":
            stack = [{"name": words[1], "props": [], "controls": []}]
            forms[words[1]] = stack[0]
        elif key == "kind":
            stack = [{"name": words[1], "props": [], "controls": []}]
        elif key == "control" and stack:
            c = {"name": words[1], "props": []}
            stack[0]["controls"].append(c)
            stack.append(c)
        elif key == "end" and stack:
            stack.pop()
        elif stack and key in ("int", "point", "string", "picture", "color", "font"):
            stack[-1]["props"].append(words)
    return forms


def parse_props(path):
    props = []
    for raw in open(path, encoding="utf-8"):
        words = re.findall(r'"[^"]*"|\S+', raw)
        if words and not words[0].startswith("#") and words[0] in ("int", "point", "string", "picture", "color", "font"):
            props.append(words)
    return props


def prop(entry, kind, name):
    for p in entry["props"]:
        if p[0] == kind and p[1] == name:
            return p[2:]
    return None


def language(path):
    table = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("//") or not line.strip():
            continue
        parts = line.rstrip("\n").split(" ", 1)
        if len(parts) == 2:
            table[parts[0]] = parts[1]
    return table


def picture(art, scale, value, x, y, w, h):
    """The picture's nine parts: corners at their size, edges and middle stretched to fill the box."""
    name, coords = value[0], [int(v) for v in value[1:] if v.isdigit()]
    if len(coords) == 4:
        coords = coords[:2] + coords[:2] + coords[2:] + coords[2:]
    ox, oy, ax, ay, bx, by, ex, ey = coords
    if ax == ox and bx == ex:  # no fixed columns: the whole width is middle
        pass
    file = os.path.join(art, name + (f"_x{scale}" if scale > 1 else "") + ".png")
    if ex <= ox or ey <= oy or w <= 0 or h <= 0:
        return ""
    left, right, top, bottom = ax - ox, ex - bx, ay - oy, ey - by
    cols = [(ox, ax, x, left), (ax, bx, x + left, w - left - right), (bx, ex, x + w - right, right)]
    rows = [(oy, ay, y, top), (ay, by, y + top, h - top - bottom), (by, ey, y + h - bottom, bottom)]
    out = ""
    for sx0, sx1, dx, dw in cols:
        for sy0, sy1, dy, dh in rows:
            if sx1 > sx0 and sy1 > sy0 and dw > 0 and dh > 0:
                out += part(file, scale, sx0, sy0, sx1 - sx0, sy1 - sy0, dx, dy, dw, dh)
    return out


def part(file, scale, sx, sy, sw, sh, x, y, w, h):
    iw, ih = open_size(file)
    mask_file = file[:-4] + "_8.png"
    image = (f'<image href="{os.path.basename(file)}" x="0" y="0" width="{iw}" height="{ih}" '
             f'image-rendering="optimizeSpeed"/>')
    if os.path.exists(mask_file):
        # The engine draws through the "_8" mask; a luminance mask of it does the same here.
        mid = "m" + str(abs(hash((file, sx, sy, x, y, w, h))))
        image = (f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="0" y="0" width="{iw}" height="{ih}">'
                 f'<image href="{os.path.basename(mask_file)}" x="0" y="0" width="{iw}" height="{ih}"/></mask>'
                 f'<g mask="url(#{mid})">{image}</g>')
    # A part stretched far is taken half a pixel inside its edges, so that the scaler does not blend in
    # the neighbouring part of the strip.
    ix = 0.5 if w > 2 * sw else 0
    iy = 0.5 if h > 2 * sh else 0
    return (f'<svg x="{x * scale}" y="{y * scale}" width="{w * scale}" height="{h * scale}" '
            f'viewBox="{sx * scale + ix} {sy * scale + iy} {sw * scale - 2 * ix} {sh * scale - 2 * iy}" '
            f'preserveAspectRatio="none">{image}</svg>')


def open_size(file):
    with open(file, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def draw_form(forms, art, lang, name, scale, ox, oy, size=None):
    form = forms[name]
    fw, fh = size or [int(v) for v in prop(form, "point", "Size")]
    out = ""
    bg = prop(form, "picture", "Background")
    if bg:
        out += picture(art, scale, bg, ox, oy, fw, fh)
    for c in form["controls"]:
        pos = prop(c, "point", "Position")
        sz = prop(c, "point", "Size")
        if not pos or not sz:
            continue
        x, y = ox + int(pos[0]), oy + int(pos[1])
        w, h = int(sz[0]), int(sz[1])
        tpl = prop(c, "string", "FormTemplate")
        if tpl:
            variants = [f for f in forms if f.startswith(tpl[0]) and prop(forms[f], "point", "Size")
                        and [int(v) for v in prop(forms[f], "point", "Size")] == [w, h]]
            if c["name"].startswith("Panel") and c["name"] != SHOWN_PANEL:
                continue  # one panel shows at a time
            if variants:
                out += draw_form(forms, art, lang, variants[0], scale, x, y)
            continue
        if c["name"] == "lstPlaylist":
            continue  # hidden until play-list mode
        for look in RESTING:
            value = prop(c, "picture", look)
            if value:
                out += picture(art, scale, value, x, y, w, h)
                break
        if prop(c, "int", "TrackSize") == ["0"] and prop(c, "picture", "Progress"):
            out += picture(art, scale, prop(c, "picture", "Progress"), x, y, int(w * 0.62), h)
        if prop(c, "picture", "Track") and prop(c, "int", "TrackSize"):
            out += slider_sample(c, art, scale, x, y, w, h)
        if prop(c, "picture", "Symbol0"):
            out += lcd_sample(c, art, scale, x, y, w, h)
        if prop(c, "picture", "Iconwav"):
            out += list_sample(c, art, scale, x, y, w, h)
        if prop(c, "string", "ButtonKind"):
            out += f'<rect x="{x * scale}" y="{y * scale}" width="{w * scale}" height="{h * scale}" rx="{3 * scale}" fill="#171A1D" stroke="#3A4149" stroke-width="{scale}"/>'
        text = prop(c, "string", "Text")
        # Sample content only where the code fills the text in; a text of the skin's own stands.
        if c["name"] in SAMPLE_TEXT and not text:
            text = [c["name"]]
            lang = dict(lang, **{c["name"]: SAMPLE_TEXT[c["name"]]})
        font = (prop(c, "font", "Normal") or prop(c, "font", "State0Normal") or prop(c, "font", "CheckedNormal")
                or prop(c, "font", "Disabled"))
        if text and font and text[0] in lang:
            size_pt, bold = font[0].strip('"').split()[:2]
            colour = (prop(c, "color", "Normal") or prop(c, "color", "State0Normal") or prop(c, "color", "Disabled")
                      or ["#E8ECEF"])[0]
            border = prop(c, "point", "BorderMin")
            left = (prop(c, "string", "HAlignment") or ["CENTER"])[0] == "LEFT"
            tx = (x + (int(border[0]) if border else 0) + (0 if not left else 2)) if left else x + w / 2
            px = int(size_pt) * 96 / 72
            out += (f'<text x="{tx * scale}" y="{(y + h / 2 + px * 0.36) * scale}" font-family="DejaVu Sans" '
                    f'font-size="{px * scale}" font-weight="{"bold" if bold == "1" else "normal"}" fill="{colour}" '
                    f'text-anchor="{"start" if left else "middle"}">{lang[text[0]]}</text>')
    return out


def lcd_sample(c, art, scale, x, y, w, h):
    """The clock showing 04:27, right aligned as the skin says."""
    glyphs = [prop(c, "picture", "Symbol" + ("Colon" if ch == ":" else ch)) for ch in "04:27"]
    widths = [int(g[3]) - int(g[1]) for g in glyphs]
    gx = x + w - sum(widths)
    out = ""
    for g, gw in zip(glyphs, widths):
        out += picture(art, scale, g, gx, y, gw, h)
        gx += gw
    return out


def slider_sample(c, art, scale, x, y, w, h):
    """A slider at 40 %: the filled part and the thumb."""
    t = int(prop(c, "int", "TrackSize")[0])
    at = int((w - t) * 0.4)
    return (picture(art, scale, prop(c, "picture", "Progress"), x, y, at + t // 2, h) +
            picture(art, scale, prop(c, "picture", "Track"), x + at, y, t, h))


def list_sample(c, art, scale, x, y, w, h):
    """A few rows of a file list, the second one selected, to judge the list's look."""
    row = int(prop(c, "int", "ItemHeight")[0])
    out = ""
    for i, (icon, name, date, size) in enumerate(SAMPLE_ROWS):
        ry = y + i * row
        if ry + row > y + h:
            break
        if i == 1:
            out += picture(art, scale, prop(c, "picture", "ItemSelectionHighlight"), x, ry, w - 12, row)
        out += picture(art, scale, prop(c, "picture", icon), x + 2, ry, 16, 16)
        px = 8 * 96 / 72
        base = (ry + row / 2 + px * 0.36) * scale
        colour = "#FFFFFF" if i == 1 else "#E8ECEF"
        name_width = w - 12 - 100 - 26
        out += (f'<svg x="{(x + 22) * scale}" y="{ry * scale}" width="{name_width * scale}" height="{row * scale}">'
                f'<text x="0" y="{base - ry * scale}" font-family="DejaVu Sans" font-size="{px * scale}" '
                f'fill="{colour}">{name}</text></svg>')
        # The file list's columns: ... date (DateWidth 56), gap 4, size (SizeWidth 40), then the scroll bar.
        out += (f'<text x="{(x + w - 12 - 100) * scale}" y="{base}" font-family="DejaVu Sans" '
                f'font-size="{px * scale}" fill="{colour}">{date}</text>'
                f'<text x="{(x + w - 14) * scale}" y="{base}" font-family="DejaVu Sans" '
                f'font-size="{px * scale}" fill="{colour}" text-anchor="end">{size}</text>')
    return out


def main():
    global SHOWN_PANEL
    src, art, lang_path, name, scale, out = sys.argv[1:7]
    if len(sys.argv) > 7:
        SHOWN_PANEL = sys.argv[7]
    scale = int(scale)
    forms = parse(src)
    lang = language(lang_path)
    w, h = [int(v) for v in prop(forms[name], "point", "Size")]
    body = draw_form(forms, art, lang, name, scale, 0, 0)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w * scale}" height="{h * scale}">'
           f'{body}</svg>')
    # librsvg loads images only from the SVG's folder and below: the SVG goes beside the artwork.
    tmp = os.path.join(art, "preview-" + name + ".svg")
    with open(tmp, "w") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-o", out, tmp], check=True)
    os.remove(tmp)


if __name__ == "__main__":
    main()
