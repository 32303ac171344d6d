#!/usr/bin/env python3
"""Writes the SVG sources of the default skins' artwork from one palette and one set of shapes.

The SVG files it writes (data/skins/<folder>/art/*.svg) are the artwork's sources: the build renders them
at every scale a skin offers (tools/skin-art), so nothing is ever enlarged from a bitmap. Run this after a
change of the palette or the shapes and commit the SVG files with it:

    data/skins/make-art.py

Every size below is in scale-1 pixels on the 4-pixel grid. Pictures with several looks are strips: the
looks side by side, in the order the skin sources name them (normal, pressed, highlighted, disabled).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The palette (see also the contrast test in tests/data).
BASE = "#1E2226"
RAISED = "#2A2F35"
PRESSED = "#363C44"
HAIRLINE = "#3A4149"
TEXT = "#E8ECEF"
TEXT2 = "#9AA4AE"
TEXT_OFF = "#5C646C"
RECORD = "#E5484D"
PLAY = "#30A46C"
FOCUS = "#3E9EFF"
AMBER = "#FFB224"
LCD_BG = "#14171A"
FIELD = "#171A1D"

STATES = ("normal", "pressed", "highlighted", "disabled")


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def write(folder, name, width, height, body):
    path = os.path.join(HERE, folder, "art", name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg(width, height, body))


def face(x, y, w, h, state, radius=3, fill=None):
    """A button face: flat with a faint vertical gradient and a one-pixel top highlight; pressed is darker
    with a one-pixel inset; highlighted adds a focus ring; disabled is flatter."""
    gid = f"g{x}_{y}_{w}_{h}_{state}".replace(".", "_")
    top, bottom = {"normal": ("#323840", RAISED), "pressed": (PRESSED, "#30353C"),
                   "highlighted": ("#323840", RAISED), "disabled": ("#262A2F", "#24282C")}[state]
    if fill:
        top, bottom = fill
    out = (f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
           f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
           f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="{radius}" '
           f'fill="url(#{gid})" stroke="{HAIRLINE if state != "highlighted" else FOCUS}" stroke-width="1"/>')
    if state == "pressed":
        out += (f'<path d="M{x + 2} {y + 1.5} H{x + w - 2}" stroke="#000" stroke-opacity="0.35" '
                f'stroke-width="1"/>')
    elif state != "disabled":
        out += (f'<path d="M{x + 3} {y + 1.5} H{x + w - 3}" stroke="#FFFFFF" stroke-opacity="0.10" '
                f'stroke-width="1"/>')
    return out


def ink(state, colour=TEXT):
    return TEXT_OFF if state == "disabled" else colour


def stroke(d, colour, width=1.5, fill="none"):
    return (f'<path d="{d}" fill="{fill}" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def text(x, y, size, colour, content, anchor="middle", weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-size="{size}" font-weight="{weight}" '
            f'fill="{colour}" text-anchor="{anchor}">{content}</text>')


# ---- Transport glyphs, centred on (cx, cy) ----

def glyph_play(cx, cy, c):
    return stroke(f"M{cx - 4} {cy - 6} L{cx + 6} {cy} L{cx - 4} {cy + 6} Z", c, fill=c)


def glyph_pause(cx, cy, c):
    return (f'<rect x="{cx - 5}" y="{cy - 6}" width="3.5" height="12" rx="1" fill="{c}"/>'
            f'<rect x="{cx + 1.5}" y="{cy - 6}" width="3.5" height="12" rx="1" fill="{c}"/>')


def glyph_record(cx, cy, c):
    return f'<circle cx="{cx}" cy="{cy}" r="6" fill="{c}"/>'


def glyph_stop(cx, cy, c):
    return f'<rect x="{cx - 5.5}" y="{cy - 5.5}" width="11" height="11" rx="1.5" fill="{c}"/>'


def glyph_rewind(cx, cy, c):
    return (stroke(f"M{cx} {cy - 5} L{cx - 7} {cy} L{cx} {cy + 5} Z", c, fill=c) +
            stroke(f"M{cx + 7} {cy - 5} L{cx} {cy} L{cx + 7} {cy + 5} Z", c, fill=c))


def glyph_forward(cx, cy, c):
    return (stroke(f"M{cx} {cy - 5} L{cx + 7} {cy} L{cx} {cy + 5} Z", c, fill=c) +
            stroke(f"M{cx - 7} {cy - 5} L{cx} {cy} L{cx - 7} {cy + 5} Z", c, fill=c))


def glyph_newmark(cx, cy, c):
    return (stroke(f"M{cx - 4} {cy - 7} H{cx + 4} V{cy + 7} L{cx} {cy + 3} L{cx - 4} {cy + 7} Z", c) +
            stroke(f"M{cx + 5} {cy - 7} V{cy - 1} M{cx + 2} {cy - 4} H{cx + 8}", c))


def button_strip(folder, name, w, h, glyphs, accent=TEXT):
    """One button per glyph list entry (a state of a multi-state button), four looks each."""
    body = ""
    x = 0
    for glyph, colour in glyphs:
        for state in STATES:
            body += face(x, 0, w, h, state)
            c = ink(state, colour)
            body += glyph(x + w / 2, h / 2 + (0.5 if state == "pressed" else 0), c)
            x += w
    write(folder, name, x, h, body)


# ---- Mode icons (explorer, levels, equalizer, more) ----

def glyph_files(cx, cy, c):
    return (stroke(f"M{cx - 7} {cy - 5} H{cx - 2} L{cx} {cy - 3} H{cx + 7} V{cy + 5} H{cx - 7} Z", c))


def glyph_levels(cx, cy, c):
    return "".join(stroke(f"M{cx + dx} {cy + 6} V{cy + 6 - hgt}", c, 2)
                   for dx, hgt in ((-6, 6), (-2, 11), (2, 8), (6, 12)))


def glyph_eq(cx, cy, c):
    return stroke(f"M{cx - 8} {cy + 2} C{cx - 4} {cy - 8} {cx} {cy + 8} {cx + 3} {cy - 2} S{cx + 7} {cy - 4} "
                  f"{cx + 8} {cy}", c)


def glyph_more(cx, cy, c):
    return (stroke(f"M{cx - 7} {cy - 3} H{cx + 7} M{cx - 7} {cy + 3} H{cx + 7}", c) +
            f'<circle cx="{cx - 2}" cy="{cy - 3}" r="2" fill="{BASE}" stroke="{c}" stroke-width="1.5"/>'
            f'<circle cx="{cx + 3}" cy="{cy + 3}" r="2" fill="{BASE}" stroke="{c}" stroke-width="1.5"/>')


def mode_strip():
    """btnMode: four states (the panel shown), four looks each, 60x20: the shown panel's glyph in the
    focus colour at the left. The panel's name is the button's text (a language text per state, drawn
    right of the glyph), so it follows the language."""
    glyphs = (glyph_files, glyph_levels, glyph_eq, glyph_more)
    w, h = 60, 20
    body = ""
    x = 0
    for g in glyphs:
        for state in STATES:
            body += face(x, 0, w, h, state)
            c = ink(state, FOCUS)
            body += g(x + 12, 10, c)
            x += w
    write("Default", "mode", x, h, body)


def glyph_clock(cx, cy, c):
    return (f'<circle cx="{cx}" cy="{cy}" r="5.5" fill="none" stroke="{c}" stroke-width="1.5"/>' +
            stroke(f"M{cx} {cy - 3} V{cy} L{cx + 2.5} {cy + 1.5}", c, 1.5))


def clockmode_strip():
    w, h = 36, 18
    body = ""
    for i, state in enumerate(STATES):
        x = i * w
        body += face(x, 0, w, h, state)
        body += glyph_clock(x + 11, 9, ink(state, AMBER))
        body += stroke(f"M{x + 21} {9} H{x + 29} M{x + 25} 5 V13", ink(state, TEXT2), 1.5)
    write("Default", "clockmode", 4 * w, h, body)


# ---- LCD: seven-segment glyphs, 14x28 digits, 6x28 colon and dot ----

SEGMENTS = {  # a b c d e f g
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg", "6": "acdefg",
    "7": "abc", "8": "abcdefg", "9": "abcdfg", "-": "g", " ": "",
}


def segment_paths(x):
    # Slanted segments, 2 px thick, in a 12x24 cell from (x+1, 2).
    l, r, t, m, b = x + 2.5, x + 11.5, 3.0, 14.0, 25.0
    sk = 1.0  # italic lean
    return {
        "a": f"M{l + 1 + sk} {t} H{r - 1 + sk}", "g": f"M{l + 1 + sk / 2} {m} H{r - 1 + sk / 2}",
        "d": f"M{l + 1} {b} H{r - 1}",
        "f": f"M{l + sk} {t + 1} L{l + sk / 2} {m - 1}", "b": f"M{r + sk} {t + 1} L{r + sk / 2} {m - 1}",
        "e": f"M{l + sk / 2} {m + 1} L{l} {b - 1}", "c": f"M{r + sk / 2} {m + 1} L{r} {b - 1}",
    }


def lcd_strip():
    body = f'<rect width="180" height="28" fill="{LCD_BG}"/>'
    x = 0
    for ch in "0123456789":
        body += lcd_digit(x, ch)
        x += 14
    # colon, dot (6 wide), dash, space (14 wide)
    body += f'<rect x="{x + 2}" y="8" width="2.2" height="2.2" fill="{AMBER}"/>'
    body += f'<rect x="{x + 1.6}" y="18" width="2.2" height="2.2" fill="{AMBER}"/>'
    x += 6
    body += f'<rect x="{x + 1.5}" y="23" width="2.2" height="2.2" fill="{AMBER}"/>'
    x += 6
    body += lcd_digit(x, "-")
    x += 14
    body += lcd_digit(x, " ")
    write("Default", "lcd", 180, 28, body)


def lcd_digit(x, ch):
    out = ""
    for seg, d in segment_paths(x).items():
        lit = seg in SEGMENTS[ch]
        out += (f'<path d="{d}" stroke="{AMBER if lit else "#2A2418"}" stroke-width="2.2" '
                f'stroke-linecap="round"/>')
    return out


def clock_panel():
    body = (f'<rect x="0.5" y="0.5" width="119" height="39" rx="3" fill="{LCD_BG}" stroke="{HAIRLINE}"/>'
            f'<path d="M86.5 5 V35" stroke="#262B30"/>')
    write("Default", "clock_bg", 120, 40, body)


def clock_indicators():
    """chkMode, chkHours, chkMinutes: disabled indicators, dim (Disabled) and lit (CheckedDisabled)."""
    labels = ("REM", "H:M", "M:S")
    w, h = 30, 9
    body = ""
    x = 0
    for label in labels:
        for lit in (False, True):
            body += f'<rect x="{x}" width="{w}" height="{h}" fill="{LCD_BG}"/>'
            body += text(x + w / 2, 8, 8, AMBER if lit else "#4A4030", label)
            x += w
    write("Default", "clock_ind", x, h, body)


# ---- Lamps of the deck ----

def lamps():
    """REC and PLAY flash (Off, On); ST and VAS are indicators (Disabled, CheckedDisabled)."""
    w, h = 24, 14
    body = ""
    x = 0
    for label, colour in (("REC", RECORD), ("PLAY", PLAY), ("ST", FOCUS), ("VAS", AMBER)):
        for lit in (False, True):
            body += (f'<rect x="{x + 0.5}" y="0.5" width="{w - 1}" height="{h - 1}" rx="3" '
                     f'fill="{colour if lit else "#23272B"}" fill-opacity="{0.22 if lit else 1}" '
                     f'stroke="{colour if lit else HAIRLINE}"/>')
            body += text(x + w / 2, 10, 7, colour if lit else TEXT_OFF, label)
            x += w
    write("Default", "lamps", x, h, body)


# ---- Sliders and meters (shared by both skins) ----

def slider(folder):
    # Groove (Background) and filled groove (Progress): 24x16, nine-part with 6-pixel ends.
    groove = (f'<rect x="1" y="6" width="22" height="4" rx="2" fill="{FIELD}" stroke="{HAIRLINE}"/>')
    write(folder, "slider_bg", 24, 16, groove)
    fill = f'<rect x="1" y="6" width="22" height="4" rx="2" fill="{FOCUS}"/>'
    write(folder, "slider_fill", 24, 16, fill)
    # Thumb (Track) normal and disabled: 12x16 each.
    body = ""
    for i, (ring, dot) in enumerate(((TEXT, FOCUS), (TEXT_OFF, "#30353C"))):
        x = i * 12
        body += (f'<circle cx="{x + 6}" cy="8" r="5.25" fill="{PRESSED}" stroke="{ring}" stroke-width="1.5"/>'
                 f'<circle cx="{x + 6}" cy="8" r="1.75" fill="{dot}"/>')
    write(folder, "slider_thumb", 24, 16, body)


def meters():
    write("Default", "meter_bg", 16, 8,
          f'<rect x="0.5" y="0.5" width="15" height="7" rx="1.5" fill="{FIELD}" stroke="#2C3238"/>')
    grad = ('<defs><linearGradient id="m" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{PLAY}"/><stop offset="0.7" stop-color="{PLAY}"/>'
            f'<stop offset="0.85" stop-color="{AMBER}"/><stop offset="1" stop-color="{RECORD}"/>'
            '</linearGradient></defs>')
    # One bar per meter length (portrait 196, landscape 276), drawn tiled from the left so that the
    # colours keep their places along the meter: green, amber near the top, red at the end.
    for name, length in (("meter_fill", 196), ("meter_fill_land", 276)):
        body = grad + f'<rect x="1" y="1" width="{length - 2}" height="6" rx="1" fill="url(#m)"/>'
        # Segment gaps every 4 pixels read as an instrument's LED bar.
        body += "".join(f'<rect x="{x}" y="1" width="1" height="6" fill="{FIELD}"/>'
                        for x in range(4, length, 4))
        write("Default", name, length, 8, body)
    # The VAS meters' stretch below the threshold (tiled from the start to it): the same LED segments in
    # a muted slate, so what stays quiet reads as "not heard" and the threshold as the colour's edge.
    write("Default", "meter_quiet", 4, 8, f'<rect x="1" y="1" width="3" height="6" fill="#59636E"/>')


def bookmark_mark():
    write("Default", "bookmark", 6, 16,
          f'<path d="M0.5 1 H5.5 V6 L3 8.5 L0.5 6 Z" fill="{AMBER}"/>'
          f'<path d="M3 8 V15" stroke="{AMBER}" stroke-opacity="0.6"/>')


def equalizer():
    write("Default", "eq_bg", 16, 16,
          f'<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="{FIELD}" stroke="{HAIRLINE}"/>')
    body = ""
    for i, label in enumerate("123"):
        x = i * 14
        body += (f'<circle cx="{x + 7}" cy="7" r="6" fill="{PRESSED}" stroke="{FOCUS}" stroke-width="1.5"/>' +
                 text(x + 7, 10, 8, TEXT, label))
    write("Default", "eq_icons", 42, 14, body)
    write("Default", "eq_handle", 6, 10,
          f'<rect x="0.75" y="0.75" width="4.5" height="8.5" rx="2" fill="{TEXT2}" stroke="{BASE}" '
          f'stroke-width="1"/>')


# ---- Backgrounds of the main form ----

def deck_background(name, w, h, deck_h, volume_at):
    body = f'<rect width="{w}" height="{h}" fill="{BASE}"/>'
    body += (f'<rect x="0" y="0" width="{w}" height="{deck_h}" fill="{RAISED}"/>'
             f'<path d="M0 {deck_h - 0.5} H{w}" stroke="{HAIRLINE}"/>')
    vx, vy = volume_at
    # The speaker drawn before the volume slider.
    body += stroke(f"M{vx} {vy + 5} H{vx + 3} L{vx + 7} {vy + 2} V{vy + 14} L{vx + 3} {vy + 11} H{vx} Z",
                   TEXT2, 1.25)
    body += stroke(f"M{vx + 10} {vy + 5} Q{vx + 12} {vy + 8} {vx + 10} {vy + 11}", TEXT2, 1.25)
    write("Default", name, w, h, body)


# ---- Shared controls (both skins): buttons, fields, lists, scroll bars, combos, trees, icons ----

def shared(folder):
    # Plain text button, nine-part with 4-pixel borders: 24x20 per look.
    body = "".join(face(i * 24, 0, 24, 20, s) for i, s in enumerate(STATES))
    write(folder, "button", 96, 20, body)
    # Field (edit, combo text, path frame): normal, highlighted, disabled, selection; 16x20.
    body = ""
    for i, (border, fill) in enumerate(((HAIRLINE, FIELD), (FOCUS, FIELD), ("#2C3238", "#1B1E21"))):
        body += (f'<rect x="{i * 16 + 0.5}" y="0.5" width="15" height="19" rx="3" fill="{fill}" '
                 f'stroke="{border}"/>')
    body += f'<rect x="48" y="0" width="16" height="20" fill="{FOCUS}" fill-opacity="0.45"/>'
    write(folder, "field", 64, 20, body)
    # List surfaces: background, selection, focused row, focused selection, header; 8x16 each.
    body = (f'<rect x="0" width="8" height="16" fill="{FIELD}"/>'
            f'<rect x="8" width="8" height="16" fill="#1F4A78"/>'
            f'<rect x="16" width="8" height="16" fill="{FIELD}"/><path d="M16 15.5 H24" stroke="{FOCUS}"/>'
            f'<rect x="24" width="8" height="16" fill="#2560A0"/>'
            f'<rect x="32" width="8" height="16" fill="{RAISED}"/><path d="M32 15.5 H40" stroke="{HAIRLINE}"/>')
    write(folder, "rows", 40, 16, body)
    # Plain surfaces: base, raised (panels), popup; 8x8 each.
    body = (f'<rect width="8" height="8" fill="{BASE}"/><rect x="8" width="8" height="8" fill="{RAISED}"/>'
            f'<rect x="16" width="8" height="8" fill="{PRESSED}"/>')
    write(folder, "surface", 24, 8, body)
    # A raised card with rounded corners, 16x16 nine-part (message boxes, groups).
    write(folder, "card", 16, 16,
          f'<rect x="0.5" y="0.5" width="15" height="15" rx="4" fill="{RAISED}" stroke="{HAIRLINE}"/>')
    # Scroll bars: arrows up, down, left, right (normal, pressed, disabled), 12x12 each.
    body = ""
    x = 0
    for d in ("M3.5 7.5 L6 5 L8.5 7.5", "M3.5 4.5 L6 7 L8.5 4.5", "M7.5 3.5 L5 6 L7.5 8.5",
              "M4.5 3.5 L7 6 L4.5 8.5"):
        for state in ("normal", "pressed", "disabled"):
            bg = {"normal": RAISED, "pressed": PRESSED, "disabled": BASE}[state]
            body += f'<rect x="{x}" width="12" height="12" fill="{bg}"/>'
            body += (f'<g transform="translate({x} 0)">' +
                     stroke(d, TEXT_OFF if state == "disabled" else TEXT2, 1.5) + '</g>')
            x += 12
    write(folder, "scroll_arrows", x, 12, body)
    write(folder, "scroll_trough", 12, 12, f'<rect width="12" height="12" fill="{BASE}"/>')
    body = (f'<rect x="2.5" y="0.5" width="7" height="23" rx="3.5" fill="#4A525B"/>'
            f'<rect x="14.5" y="0.5" width="7" height="23" rx="3.5" fill="#5A636D"/>')
    write(folder, "scroll_thumb_v", 24, 24, body)
    body = (f'<rect x="0.5" y="2.5" width="23" height="7" rx="3.5" fill="#4A525B"/>'
            f'<rect x="0.5" y="14.5" width="23" height="7" rx="3.5" fill="#5A636D"/>')
    write(folder, "scroll_thumb_h", 24, 24, body)
    # Combo drop-down button: normal, pressed, disabled; 16x20.
    body = ""
    for i, state in enumerate(("normal", "pressed", "disabled")):
        body += face(i * 16, 0, 16, 20, state)
        body += f'<g transform="translate({i * 16} 0)">' + stroke("M4.5 8.5 L8 12 L11.5 8.5",
                                                                   ink(state, TEXT2), 1.5) + '</g>'
    write(folder, "combo_button", 48, 20, body)
    # Check boxes: a 14x14 box at the left of a 24x16 picture whose right part is transparent, so the
    # text (BorderMin) follows it: unchecked and checked, each normal, pressed, highlighted, disabled.
    body = ""
    x = 0
    for checked in (False, True):
        for state in STATES:
            border = FOCUS if state == "highlighted" else (TEXT_OFF if state == "disabled" else TEXT2)
            fill = (FOCUS if state != "disabled" else "#2C3A4A") if checked else FIELD
            if state == "pressed":
                fill = "#2E7FD6" if checked else PRESSED
            body += (f'<rect x="{x + 1.5}" y="1.5" width="13" height="13" rx="3" fill="{fill}" '
                     f'stroke="{fill if checked else border}"/>')
            if checked:
                body += f'<g transform="translate({x} 0)">' + stroke(
                    "M4.5 8 L7 10.5 L11.5 5.5", TEXT if state != "disabled" else TEXT2, 1.75) + '</g>'
            x += 24
    write(folder, "check", x, 16, body)
    # Progress bars: trough and fill, 16x8 nine-part with 3-pixel ends.
    write(folder, "progress_bg", 16, 8,
          f'<rect x="0.5" y="0.5" width="15" height="7" rx="3.5" fill="{FIELD}" stroke="{HAIRLINE}"/>')
    write(folder, "progress_fill", 16, 8, f'<rect x="1" y="1" width="14" height="6" rx="3" fill="{FOCUS}"/>')
    # Trees: opened, closed, cross, line, branch, space; 12x16 each.
    body = (f'<rect x="2.5" y="4.5" width="7" height="7" rx="1.5" fill="{FIELD}" stroke="{TEXT2}"/>' +
            stroke("M4 8 H8", TEXT, 1.25) +
            f'<rect x="14.5" y="4.5" width="7" height="7" rx="1.5" fill="{FIELD}" stroke="{TEXT2}"/>' +
            stroke("M16 8 H20 M18 6 V10", TEXT, 1.25) +
            f'<path d="M30 0 V16 M30 8 H36" stroke="{HAIRLINE}"/>' +
            f'<path d="M42 0 V16" stroke="{HAIRLINE}"/>' +
            f'<path d="M54 0 V8 H60" stroke="{HAIRLINE}"/>')
    write(folder, "tree", 72, 16, body)
    icons(folder)
    # Folder up: 20x20 per look.
    body = ""
    for i, state in enumerate(STATES):
        body += face(i * 20, 0, 20, 20, state)
        body += f'<g transform="translate({i * 20} 0)">' + stroke("M10 15 V6 M6 9.5 L10 5.5 L14 9.5",
                                                                   ink(state), 1.5) + '</g>'
    write(folder, "folder_up", 80, 20, body)
    # Tab header segments: a page's caption, the shown page (focus underline), the strip; 16x24 each.
    body = (f'<rect width="16" height="24" fill="{RAISED}"/><path d="M15.5 5 V19" stroke="{HAIRLINE}"/>'
            f'<path d="M0 23.5 H16" stroke="{HAIRLINE}"/>'
            f'<rect x="16" width="16" height="24" fill="{PRESSED}"/><rect x="16" y="21" width="16" height="3" '
            f'fill="{FOCUS}"/>'
            f'<rect x="32" width="16" height="24" fill="{RAISED}"/><path d="M32 23.5 H48" stroke="{HAIRLINE}"/>')
    write(folder, "tab", 48, 24, body)


def icons(folder):
    """Row icons 16x16: folder, root (the device), wav, mp3, ogg, wma, m3u."""
    body = stroke("M1.5 4 H6 L7.5 5.5 H14.5 V13 H1.5 Z", AMBER, 1.25, fill="#3A3220")
    x = 16
    body += (f'<rect x="{x + 3.5}" y="1.5" width="9" height="13" rx="1.5" fill="{PRESSED}" stroke="{TEXT2}"/>'
             f'<circle cx="{x + 8}" cy="11.5" r="1" fill="{TEXT}"/>'
             f'<rect x="{x + 5}" y="3.5" width="6" height="6" fill="{FOCUS}" fill-opacity="0.6"/>')
    for i, (label, colour) in enumerate((("WAV", PLAY), ("MP3", FOCUS), ("OGG", AMBER), ("WMA", TEXT_OFF),
                                         ("M3U", "#B58CFF"))):
        x = 32 + i * 16
        body += (f'<path d="M{x + 2.5} 1.5 H{x + 10} L{x + 13.5} 5 V14.5 H{x + 2.5} Z" fill="{PRESSED}" '
                 f'stroke="{colour}" stroke-width="1"/>')
        body += text(x + 8, 12.5, 4.6, colour, label)
    write(folder, "icons", 112, 16, body)


def explorer():
    # Sort headers: three states (not the key, ascending, descending) x (normal, pressed, disabled),
    # 40x16, nine-part with the arrow in the fixed right part.
    body = ""
    x = 0
    for arrow in (None, "M33 10 L36 6 L39 10", "M33 6 L36 10 L39 6"):
        for state in ("normal", "pressed", "disabled"):
            bg = {"normal": RAISED, "pressed": PRESSED, "disabled": "#24282C"}[state]
            body += (f'<rect x="{x}" width="40" height="16" fill="{bg}"/>'
                     f'<path d="M{x} 15.5 H{x + 40}" stroke="{HAIRLINE}"/>'
                     f'<path d="M{x + 39.5} 3 V13" stroke="{HAIRLINE}"/>')
            if arrow:
                body += f'<g transform="translate({x - 2} 0)">' + stroke(
                    arrow, FOCUS if state != "disabled" else TEXT_OFF, 1.5) + '</g>'
            x += 40
    write("Default", "sort_header", x, 16, body)
    # Bookmark check: enabled (ticked) and not, 12x12; the range bar and its background, 8x8.
    body = (f'<rect x="0.5" y="0.5" width="11" height="11" rx="2.5" fill="{AMBER}"/>' +
            stroke("M3 6 L5 8 L9 4", LCD_BG, 1.5) +
            f'<rect x="12.5" y="0.5" width="11" height="11" rx="2.5" fill="{FIELD}" stroke="{TEXT2}"/>')
    write("Default", "bookmark_check", 24, 12, body)
    write("Default", "range", 16, 8, f'<rect width="8" height="8" fill="{FIELD}"/>'
          f'<rect x="8" y="1" width="8" height="6" fill="{AMBER}" fill-opacity="0.8"/>')


def toolbar():
    """The menu bar's image strip: 17 images of 16 pixels (the program renders it at 16 and 32). The shell
    draws its menu bar light grey, so the glyphs are dark, with the accents darkened to stay legible."""
    c = "#22272C"
    AMBER, RECORD, TEXT_OFF = "#9A6500", "#C62F34", "#7A838C"
    glyphs = [
        # 0-4 play modes: one file once, one file repeated, all once, all repeated, shuffle
        stroke("M5 3 L12 8 L5 13 Z", c, 1.25),
        stroke("M3 8 A5 5 0 1 1 8 13 M8 13 L6 11 M8 13 L6 15", c, 1.25) + stroke("M7 6 L10 8 L7 10 Z", c, 1),
        stroke("M2 4 H9 M2 8 H9 M2 12 H9", c, 1.25) + stroke("M11 5 L15 8 L11 11 Z", c, 1),
        stroke("M2 4 H8 M2 8 H8 M2 12 H8", c, 1.25) + stroke("M10 4 A4 4 0 1 1 10 12 M10 12 L12 10", c, 1.25),
        stroke("M2 4 H5 L11 12 H14 M2 12 H5 L11 4 H14 M12 2 L14 4 L12 6 M12 10 L14 12 L12 14", c, 1.25),
        # 5 record operation, 6 overwrite, 7 insert, 8 append
        f'<circle cx="8" cy="8" r="4.5" fill="{RECORD}"/>',
        f'<circle cx="5" cy="8" r="3" fill="{RECORD}"/>' + stroke("M9 5 H14 M9 8 H14 M9 11 H14", c, 1.25),
        stroke("M2 8 H6 M10 8 H14", c, 1.25) + f'<circle cx="8" cy="8" r="2.5" fill="{RECORD}"/>',
        stroke("M2 8 H9", c, 1.25) + f'<circle cx="12" cy="8" r="2.5" fill="{RECORD}"/>',
        # 9 folders shown, 10 folders hidden
        stroke("M1.5 4 H6 L7.5 5.5 H14.5 V13 H1.5 Z", AMBER, 1.25),
        stroke("M1.5 4 H6 L7.5 5.5 H14.5 V13 H1.5 Z", TEXT_OFF, 1.25) + stroke("M2 14 L14 3", c, 1.25),
        # 11 cut, 12 copy, 13 paste
        stroke("M4 2 L11 11 M12 2 L5 11", c, 1.25) + '<circle cx="4.5" cy="12.5" r="2" fill="none" stroke="'
        + c + '" stroke-width="1.25"/><circle cx="11.5" cy="12.5" r="2" fill="none" stroke="' + c +
        '" stroke-width="1.25"/>',
        stroke("M5.5 5.5 H13.5 V14.5 H5.5 Z M3 11 V2.5 H10", c, 1.25),
        stroke("M3.5 3.5 H12.5 V14.5 H3.5 Z M6 2 H10 V5 H6 Z M6 8 H10 M6 11 H10", c, 1.25),
        # 14 up, 15 down, 16 delete
        stroke("M8 13 V3 M4 7 L8 3 L12 7", c, 1.5),
        stroke("M8 3 V13 M4 9 L8 13 L12 9", c, 1.5),
        stroke("M3 4.5 H13 M6 4.5 V2.5 H10 V4.5 M4.5 4.5 L5.5 14 H10.5 L11.5 4.5", c, 1.25),
    ]
    body = "".join(f'<g transform="translate({i * 16} 0)">{g}</g>' for i, g in enumerate(glyphs))
    path = os.path.join(HERE, "..", "toolbar", "toolbar.svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg(16 * len(glyphs), 16, body))


def previews():
    """The skin tab's previews ("<skin>_preview"). They are read at scale 1 and shown in a 72x96 frame, which
    is 144x192 pixels on the 480x640 screen, so they are drawn at that size (a 96x128 drawing at 1.5)."""
    body = (f'<g transform="scale(1.5)"><rect width="96" height="128" fill="{BASE}"/><rect width="96" height="50" fill="{RAISED}"/>'
            f'<rect x="3" y="3" width="50" height="18" rx="2" fill="{LCD_BG}"/>' +
            text(28, 17, 13, AMBER, "12:34", weight="normal") +
            f'<rect x="56" y="4" width="16" height="7" rx="2" fill="{RECORD}" fill-opacity="0.3" stroke="{RECORD}"/>'
            f'<rect x="3" y="26" width="90" height="3" rx="1.5" fill="{FOCUS}"/>')
    for i, g in enumerate((glyph_rewind, glyph_play, glyph_record, glyph_stop)):
        body += face(3 + i * 23, 33, 21, 14, "normal") + g(13.5 + i * 23, 40, TEXT if i != 2 else RECORD)
    for r in range(5):
        body += f'<rect x="3" y="{54 + r * 14}" width="90" height="12" fill="{FIELD if r != 1 else "#1F4A78"}"/>'
    write("Default", "Default_preview", 144, 192, body + "</g>")


def today_preview():
    """The Today skin's preview: the Today screen's strip with the program's line (time, state, title)."""
    body = ('<g transform="scale(1.5)">'
            f'<rect width="96" height="128" fill="#F2F4F6"/><rect width="96" height="14" fill="#3E6FA8"/>' +
            text(4, 10, 7, "#FFFFFF", "Today", anchor="start") +
            f'<rect x="3" y="20" width="90" height="24" rx="3" fill="{BASE}"/>'
            f'<circle cx="12" cy="32" r="4" fill="{RECORD}"/>' +
            text(20, 30, 7, AMBER, "00:42", anchor="start") + text(20, 40, 5.5, TEXT2, "Interview.wav",
                                                                   anchor="start", weight="normal") +
            "".join(f'<rect x="3" y="{50 + r * 12}" width="90" height="9" rx="2" fill="#DDE1E5"/>'
                    for r in range(6)) + '</g>')
    path = os.path.join(HERE, "Today", "art", "Today Default_preview.svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg(144, 192, body))


def main():
    button_strip("Default", "tr_newmark", 37, 28, [(glyph_newmark, TEXT)])
    button_strip("Default", "tr_rewind", 37, 28, [(glyph_rewind, TEXT)])
    button_strip("Default", "tr_forward", 37, 28, [(glyph_forward, TEXT)])
    button_strip("Default", "tr_stop", 37, 28, [(glyph_stop, TEXT)])
    button_strip("Default", "tr_play", 37, 28, [(glyph_play, PLAY), (glyph_pause, PLAY)])
    button_strip("Default", "tr_record", 37, 28, [(glyph_record, RECORD), (glyph_pause, RECORD)])
    mode_strip()
    clockmode_strip()
    lcd_strip()
    clock_panel()
    clock_indicators()
    lamps()
    meters()
    bookmark_mark()
    equalizer()
    explorer()
    deck_background("main_bg", 240, 268, 152, (72, 130))
    deck_background("main_bg_land", 320, 188, 98, (236, 48))
    deck_background("main_bg_phone", 240, 266, 120, (4, 98))
    previews()
    for folder in ("Default", "settings"):
        shared(folder)
        slider(folder)
    toolbar()
    today_preview()


if __name__ == "__main__":
    main()
