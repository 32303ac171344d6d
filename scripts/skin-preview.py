#!/usr/bin/env python3
"""Draws a preview of one skin form from its source and the rendered artwork, for looking at the design
before the form's code exists: each control's resting picture at its place, a form's template panels
filled from their template forms, and the texts of the language file in the control's font colour.

    scripts/skin-preview.py SKINSRC ART_FOLDER LANGUAGE FORM SCALE OUT.png

It writes an SVG that places sub-rectangles of the rendered pictures (<name>_x<scale>.png) and renders it
with rsvg-convert. Nine-part pictures are drawn stretched, which is close enough for a look.
"""
import os
import re
import subprocess
import sys

RESTING = ("Background", "Normal", "State0Normal", "Off", "Disabled", "Progress")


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
    name, coords = value[0], [int(v) for v in value[1:] if v.isdigit()]
    ox, oy, ex, ey = (coords[0], coords[1], coords[-2], coords[-1])
    file = os.path.join(art, name + (f"_x{scale}" if scale > 1 else "") + ".png")
    pw, ph = ex - ox, ey - oy
    if pw <= 0 or ph <= 0 or w <= 0 or h <= 0:
        return ""
    iw, ih = open_size(file)
    mask_file = file[:-4] + "_8.png"
    image = f'<image href="{os.path.basename(file)}" x="0" y="0" width="{iw}" height="{ih}"/>'
    if os.path.exists(mask_file):
        # The engine draws through the "_8" mask; a luminance mask of it does the same here.
        mid = "m" + str(abs(hash((file, x, y, w, h))))
        image = (f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="0" y="0" width="{iw}" height="{ih}">'
                 f'<image href="{os.path.basename(mask_file)}" x="0" y="0" width="{iw}" height="{ih}"/></mask>'
                 f'<g mask="url(#{mid})">{image}</g>')
    return (f'<svg x="{x * scale}" y="{y * scale}" width="{w * scale}" height="{h * scale}" '
            f'viewBox="{ox * scale} {oy * scale} {pw * scale} {ph * scale}" preserveAspectRatio="none">'
            f'{image}</svg>')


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
            if c["name"] in ("PanelLevels", "PanelEqualizer", "PanelMoreControls"):
                continue  # hidden at start; the explorer is the panel shown
            if variants:
                out += draw_form(forms, art, lang, variants[0], scale, x, y)
            continue
        for look in RESTING:
            value = prop(c, "picture", look)
            if value:
                out += picture(art, scale, value, x, y, w, h)
                break
        if prop(c, "string", "ButtonKind"):
            out += f'<rect x="{x * scale}" y="{y * scale}" width="{w * scale}" height="{h * scale}" rx="{3 * scale}" fill="#171A1D" stroke="#3A4149" stroke-width="{scale}"/>'
        text = prop(c, "string", "Text")
        font = prop(c, "font", "Normal") or prop(c, "font", "State0Normal") or prop(c, "font", "CheckedNormal")
        if text and font and text[0] in lang:
            size_pt, bold = font[0].strip('"').split()[:2]
            colour = (prop(c, "color", "Normal") or prop(c, "color", "State0Normal") or ["#E8ECEF"])[0]
            border = prop(c, "point", "BorderMin")
            left = (prop(c, "string", "HAlignment") or ["CENTER"])[0] == "LEFT"
            tx = (x + (int(border[0]) if border else 0) + (0 if not left else 2)) if left else x + w / 2
            px = int(size_pt) * 96 / 72
            out += (f'<text x="{tx * scale}" y="{(y + h / 2 + px * 0.36) * scale}" font-family="DejaVu Sans" '
                    f'font-size="{px * scale}" font-weight="{"bold" if bold == "1" else "normal"}" fill="{colour}" '
                    f'text-anchor="{"start" if left else "middle"}">{lang[text[0]]}</text>')
    return out


def main():
    src, art, lang_path, name, scale, out = sys.argv[1:7]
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
