#!/usr/bin/env python3
"""Draws the engine side views and the logo of the main window as SVG files.

Run from this folder after changing a shape; the SVGs are committed and compiled into the
program through Shell.qrc. One picture per engine family member: a small turbojet side view
whose proportions and details (starter housing, propeller gearbox, output shaft) tell the
families apart, with the type text underneath.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent

# name, type text, family, relative length, relative diameter
PICTURES = [
    ("TM01_Pic", "TM01", "jet", 0.78, 0.78),
    ("TM02_PIC", "TM02", "jet", 0.70, 0.70),
    ("TM03_PIC", "TM03", "jet", 0.82, 0.80),
    ("TM04_PIC", "TM04", "jet", 0.86, 0.84),
    ("TM05_Pic", "TM05", "starter", 0.80, 0.78),
    ("TM06_Pic", "TM06", "jet", 0.90, 0.86),
    ("TM07_PIC", "TM07", "starter", 0.88, 0.86),
    ("TM10_PIC", "TM10 / TM16", "starter", 0.92, 0.90),
    ("TM11_PIC", "TM11", "jet", 0.95, 0.90),
    ("TM12_PIC", "TM09 / TM12", "starter", 0.96, 0.94),
    ("TM13_PIC", "TM13", "starter", 1.00, 0.96),
    ("TM14_Pic", "TM14", "jet", 1.00, 1.00),
    ("TM15_Pic", "TM15", "starter", 1.00, 1.00),
    ("TM17_PIC", "TM17", "prop", 0.86, 0.80),
    ("TM18_PIC", "TM18", "prop", 0.92, 0.86),
    ("TM19_PIC", "TM19", "prop", 0.98, 0.92),
    ("TM20_PIC", "TM20", "prop", 1.00, 0.96),
    ("TM21_PIC", "TM21 / TM22", "bypass", 0.90, 0.92),
    ("TM23_Pic", "TM23 / TM24", "bypass", 0.96, 0.96),
    ("TM25_Pic", "TM25 / TM26", "bypass", 1.00, 1.00),
    ("TM27_PIC", "TM27", "shaft", 0.90, 0.86),
    ("TM28_PIC", "TM28", "shaft", 0.94, 0.90),
    ("TM29_Pic", "TM29", "shaft", 0.98, 0.94),
    ("TM30_PIC", "TM30", "starter", 1.00, 0.98),
]

FAMILY_TEXT = {
    "jet": "turbojet",
    "starter": "turbojet, electric start",
    "bypass": "jet and shaft versions",
    "prop": "turboprop",
    "shaft": "turboshaft",
}

DEFS = """  <defs>
    <linearGradient id="casing" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#eef1f4"/>
      <stop offset="0.35" stop-color="#b9c1c9"/>
      <stop offset="0.7" stop-color="#7d8790"/>
      <stop offset="1" stop-color="#4c545c"/>
    </linearGradient>
    <linearGradient id="hot" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#d9b48a"/>
      <stop offset="0.45" stop-color="#a8743f"/>
      <stop offset="1" stop-color="#5a3a1e"/>
    </linearGradient>
    <linearGradient id="dark" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5d6770"/>
      <stop offset="1" stop-color="#262b30"/>
    </linearGradient>
    <linearGradient id="blade" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#3a3f44"/>
      <stop offset="0.5" stop-color="#8a939b"/>
      <stop offset="1" stop-color="#3a3f44"/>
    </linearGradient>
  </defs>
"""


def engine(family, length, diameter):
    """Side view centred on y = 62 in a 320 x 150 box, intake to the left."""
    cy = 62
    r = 34 * diameter
    body = 170 * length
    x0 = 160 - body / 2
    x1 = x0 + body
    out = []
    # front of the engine: propeller gearbox, shaft gearbox or intake bell
    if family == "prop":
        gx = x0 - 34
        out.append(f'<rect x="{gx:.1f}" y="{cy - r * 0.55:.1f}" width="36" height="{r * 1.1:.1f}" rx="6" fill="url(#dark)"/>')
        out.append(f'<path d="M{gx - 14:.1f},{cy:.1f} q4,-10 14,-10 v20 q-10,0 -14,-10 z" fill="#3a3f44"/>')
        out.append(f'<rect x="{gx - 6:.1f}" y="{cy - r * 1.7:.1f}" width="5" height="{r * 3.4:.1f}" rx="2.5" fill="url(#blade)"/>')
    elif family == "shaft":
        gx = x0 - 30
        out.append(f'<rect x="{gx:.1f}" y="{cy - r * 0.75:.1f}" width="32" height="{r * 1.5:.1f}" rx="5" fill="url(#dark)"/>')
        out.append(f'<rect x="{gx - 22:.1f}" y="{cy - 4:.1f}" width="24" height="8" rx="2" fill="#9aa3ab" stroke="#4c545c" stroke-width="1"/>')
        out.append(f'<rect x="{gx - 26:.1f}" y="{cy - 9:.1f}" width="6" height="18" rx="2" fill="#6b747c"/>')
    # intake bell
    bell = r * (1.18 if family == "bypass" else 1.08)
    out.append(f'<path d="M{x0 + 12:.1f},{cy - r:.1f} C{x0 - 2:.1f},{cy - r:.1f} {x0 - 6:.1f},{cy - bell:.1f} {x0 - 8:.1f},{cy - bell:.1f} '
               f'L{x0 - 8:.1f},{cy + bell:.1f} C{x0 - 6:.1f},{cy + bell:.1f} {x0 - 2:.1f},{cy + r:.1f} {x0 + 12:.1f},{cy + r:.1f} z" fill="url(#casing)" stroke="#3e454c" stroke-width="1"/>')
    # compressor casing, combustor casing, turbine/nozzle
    comp = body * (0.42 if family == "bypass" else 0.34)
    out.append(f'<rect x="{x0 + 10:.1f}" y="{cy - r:.1f}" width="{comp:.1f}" height="{2 * r:.1f}" fill="url(#casing)" stroke="#3e454c" stroke-width="1"/>')
    cx0 = x0 + 10 + comp
    comb = body * 0.36
    rc = r * 0.9
    out.append(f'<rect x="{cx0:.1f}" y="{cy - rc:.1f}" width="{comb:.1f}" height="{2 * rc:.1f}" fill="url(#casing)" stroke="#3e454c" stroke-width="1"/>')
    # fuel and glow plug fittings on the combustor
    for i in range(3):
        fx = cx0 + comb * (0.2 + 0.3 * i)
        out.append(f'<rect x="{fx:.1f}" y="{cy - rc - 5:.1f}" width="5" height="6" rx="1" fill="#c8a23c" stroke="#6d5a1f" stroke-width="0.6"/>')
    out.append(f'<path d="M{cx0 + 4:.1f},{cy - rc - 2:.1f} C{cx0 + comb * 0.3:.1f},{cy - rc - 14:.1f} {cx0 + comb * 0.7:.1f},{cy - rc - 14:.1f} {cx0 + comb * 0.8:.1f},{cy - rc - 2:.1f}" fill="none" stroke="#c8a23c" stroke-width="1.6"/>')
    nx0 = cx0 + comb
    nlen = x1 - nx0
    rn = r * 0.62
    out.append(f'<path d="M{nx0:.1f},{cy - rc:.1f} L{nx0 + nlen:.1f},{cy - rn:.1f} L{nx0 + nlen:.1f},{cy + rn:.1f} L{nx0:.1f},{cy + rc:.1f} z" fill="url(#hot)" stroke="#4a3018" stroke-width="1"/>')
    # exhaust cone
    out.append(f'<path d="M{nx0 + nlen - 2:.1f},{cy - rn * 0.55:.1f} L{nx0 + nlen + 12:.1f},{cy:.1f} L{nx0 + nlen - 2:.1f},{cy + rn * 0.55:.1f} z" fill="#3a2a1c"/>')
    # casing seams and bolts
    for sx in (x0 + 10 + comp * 0.5, cx0):
        out.append(f'<line x1="{sx:.1f}" y1="{cy - r + 1:.1f}" x2="{sx:.1f}" y2="{cy + r - 1:.1f}" stroke="#5b636b" stroke-width="1.2"/>')
    for k in range(5):
        by = cy - r * 0.8 + k * r * 0.4
        out.append(f'<circle cx="{cx0 - 3:.1f}" cy="{by:.1f}" r="1.3" fill="#41484f"/>')
    # the centre line
    out.append(f'<line x1="{x0 - 60:.1f}" y1="{cy:.1f}" x2="{x1 + 22:.1f}" y2="{cy:.1f}" stroke="#7a8794" stroke-width="0.6" stroke-dasharray="6 3 1 3"/>')
    # starter housing on top of the intake
    if family == "starter":
        out.append(f'<rect x="{x0 + 14:.1f}" y="{cy - r - 12:.1f}" width="26" height="13" rx="4" fill="url(#dark)"/>')
        out.append(f'<path d="M{x0 + 40:.1f},{cy - r - 6:.1f} h8" stroke="#b03030" stroke-width="2"/>')
    # mounting foot
    out.append(f'<path d="M{cx0 + comb * 0.15:.1f},{cy + rc:.1f} l-6,12 h{comb * 0.7 + 12:.1f} l-6,-12 z" fill="#6b747c" stroke="#3e454c" stroke-width="0.8"/>')
    return "\n  ".join(out)


def picture(name, text, family, length, diameter):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="320" height="150" viewBox="0 0 320 150">\n'
        f'  <title>{text} {FAMILY_TEXT[family]}</title>\n'
        + DEFS
        + '  <rect x="0.5" y="0.5" width="319" height="149" rx="10" fill="#f7f9fb" stroke="#c9d1d9"/>\n'
        + "  " + engine(family, length, diameter) + "\n"
        + f'  <text x="160" y="133" text-anchor="middle" font-family="DejaVu Sans, Arial, sans-serif" font-size="17" font-weight="bold" fill="#1f2a36">{text}</text>\n'
        + f'  <text x="160" y="146" text-anchor="middle" font-family="DejaVu Sans, Arial, sans-serif" font-size="9" fill="#5a6672">{FAMILY_TEXT[family]}</text>\n'
        + "</svg>\n"
    )


LOGO = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="260" height="72" viewBox="0 0 260 72">
  <title>Corvane</title>
  <defs>
    <radialGradient id="disc" cx="0.4" cy="0.35" r="0.75">
      <stop offset="0" stop-color="#4f8fd0"/>
      <stop offset="1" stop-color="#123a66"/>
    </radialGradient>
  </defs>
  <circle cx="36" cy="36" r="31" fill="url(#disc)"/>
  <g fill="#e8f1fa" opacity="0.95">
{blades}
  </g>
  <circle cx="36" cy="36" r="7" fill="#123a66" stroke="#e8f1fa" stroke-width="2"/>
  <text x="78" y="44" font-family="DejaVu Sans, Arial, sans-serif" font-size="32" font-weight="bold" fill="#123a66" letter-spacing="1">Corvane</text>
  <text x="80" y="62" font-family="DejaVu Sans, Arial, sans-serif" font-size="10.5" fill="#4a5a6a" letter-spacing="2.2">ECU GROUND STATION</text>
</svg>
"""


def logo():
    blades = []
    for i in range(9):
        blades.append(f'    <path transform="rotate({i * 40} 36 36)" d="M36,29 C40,20 46,12 52,9 C48,16 44,24 40,31 z"/>')
    return LOGO.replace("{blades}", "\n".join(blades))


def emblem():
    """The logo's fan disc alone, for window icons and the About window."""
    text = logo()
    body = text[text.index("<defs>"):text.index("<text")]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72" viewBox="0 0 72 72">\n'
            '  <title>Corvane</title>\n  ' + body + '</svg>\n')


def main():
    names = []
    for entry in PICTURES:
        (HERE / f"{entry[0]}.svg").write_text(picture(*entry))
        names.append(f"{entry[0]}.svg")
    (HERE / "logo.svg").write_text(logo())
    (HERE / "emblem.svg").write_text(emblem())
    names += ["logo.svg", "emblem.svg"]
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/shell">']
    qrc += [f'    <file alias="{n}">resources/{n}</file>' for n in names]
    qrc += ['  </qresource>', '</RCC>', '']
    (HERE.parent / "Shell.qrc").write_text("\n".join(qrc))


if __name__ == "__main__":
    main()
