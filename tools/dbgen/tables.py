"""Table builders of the device database generator.

Every text is a pair (English, Chinese); the builders turn one model description into
the rows of the EN_ and CN_ tables.  Nothing here knows a particular model.
"""

LANGS = ("EN", "CN")

# Column-0 markers of the function-code tables (the language files carry the same words
# under IDS_CReadExcelConfigure_str12 / _str16 and IDS_TYPE_MACHINE).
GROUP_MARK = {"EN": "Group", "CN": "功能组"}
SPECIAL_MARK = {"EN": "Special", "CN": "特殊参数"}
MODEL_DEPENDENT = {"EN": "Model dependent", "CN": "机型确定"}

# Longest cell the loader keeps (wide characters without the terminator).
MAX_CELL = 511
# Options of one parameter row are cut into continuation rows below this size, and at
# most this many lines go into one cell (easier to edit in a spreadsheet).
OPTION_CHUNK = 400
OPTION_LINES = 16
# Option texts longer than this are wrapped with a trailing "/" for readability.
OPTION_WRAP = {"EN": 46, "CN": 16}

MD = object()  # default depends on the drive


def T(en, cn=None):
    return (en, en if cn is None else cn)


def pick(text, lang):
    if isinstance(text, tuple):
        return text[0] if lang == "EN" else text[1]
    return text


class Par:
    """One function code.  opts: list of (value, en, cn) for enumerated parameters."""

    __slots__ = ("num", "name", "default", "scale", "attr", "disp", "lo", "hi",
                 "unit", "opts", "note", "addr")

    def __init__(self, num, name, default, scale=1, attr=0, disp=1, lo=0, hi=65535,
                 unit="-", opts=None, note=None):
        self.num = num
        self.name = name
        self.default = default
        self.scale = scale
        self.attr = attr
        self.disp = disp
        self.lo = lo
        self.hi = hi
        self.unit = unit
        self.opts = opts
        self.note = note
        self.addr = None


def E(num, name, default, opts, attr=0, unit="-"):
    """Enumerated parameter: limits follow the option values."""
    values = [o[0] for o in opts]
    return Par(num, name, default, 1, attr, 0, min(values), max(values), unit, opts)


def R(num, name, unit="-", scale=1, disp=1, lo=0, hi=65535, signed=False):
    """Read-only value (attribute 2), shown as the drive delivers it."""
    if signed and scale > 0:
        scale = -scale
    return Par(num, name, "0", scale, 2, disp, lo, hi, unit)


class Group:
    def __init__(self, num, name, pars, hidden=False):
        self.num = num
        self.name = name
        self.pars = pars
        self.hidden = hidden


def fmt_number(value, scale):
    """Decimal text of a limit or default with the decimals its scale implies."""
    if isinstance(value, str):
        return value
    s = abs(scale)
    k = 0
    while s > 1:
        s //= 10
        k += 1
    if k == 0:
        return str(int(value))
    return "%.*f" % (k, value)


# Set while a model with hexadecimal numbering is built and written.
HEX = False


def group_code(num):
    """Group code of a header row or parameter code: two decimal digits; for models with
    hexadecimal numbering the groups 10-15 are written with their letter after a leading
    0 (P0A), as the program shows them (PA)."""
    if HEX and 10 <= num <= 15:
        return "0%X" % num
    return "%02d" % num


def par_code(group, num):
    return "%s.%02d" % (group_code(group), num)


def ref(group, num):
    return "P%s.%02d" % (group_code(group), num)


def wrap_option(text, lang):
    """Split one option text into lines, each but the last ending in "/"."""
    width = OPTION_WRAP[lang]
    if len(text) <= width:
        return [text]
    lines = []
    rest = text
    while len(rest) > width:
        if lang == "EN":
            cut = rest.rfind(" ", 0, width)
            if cut <= 0:
                cut = width
            else:
                cut += 1  # keep the blank before the "/"
        else:
            # break Chinese text only at punctuation: after a comma or colon, before
            # a bracket; the first break at or below the width, else the next one
            cuts = [i + 1 for i, ch in enumerate(rest) if ch in "，、；）："] + \
                   [i for i, ch in enumerate(rest) if ch == "（"]
            cuts = sorted(c for c in cuts if 4 < c < len(rest))
            below = [c for c in cuts if c <= width]
            if below:
                cut = below[-1]
            elif cuts:
                cut = cuts[0]
            else:
                break
        lines.append(rest[:cut] + "/")
        rest = rest[cut:]
    lines.append(rest)
    return lines


def option_lines(par, lang):
    colon = ":" if lang == "EN" else "："
    out = []
    for value, en, cn in par.opts:
        text = "%d%s%s" % (value, colon, en if lang == "EN" else cn)
        out.extend(wrap_option(text, lang))
    return out


def range_text(par, lang):
    lo = par.lo if isinstance(par.lo, str) else fmt_number(par.lo, par.scale)
    hi = par.hi if isinstance(par.hi, str) else fmt_number(par.hi, par.scale)
    unit = "" if par.unit in ("-", "") else par.unit
    if par.disp == 2:
        lo = "0x%04X" % int(par.lo)
        hi = "0x%04X" % int(par.hi)
    if lang == "EN":
        text = "%s to %s%s" % (lo, hi, (" " + unit) if unit else "")
    else:
        text = "%s～%s%s" % (lo, hi, unit)
    note = pick(par.note, lang) if par.note else None
    if note:
        text += "\n" + note
    return text


def chunk_lines(lines):
    """Pack option lines into cells below OPTION_CHUNK characters, never separating a
    line that ends in "/" from the line it continues on."""
    cells, cur = [], []
    size = 0
    for i, line in enumerate(lines):
        add = len(line) + (1 if cur else 0)
        joined_prev = cur and cur[-1].endswith("/")
        if cur and (size + add > OPTION_CHUNK or len(cur) >= OPTION_LINES) and not joined_prev:
            cells.append("\n".join(cur))
            cur, size = [], 0
            add = len(line)
        cur.append(line)
        size += add
    if cur:
        cells.append("\n".join(cur))
    return cells


def funcode_rows(groups, special, lang, addr_of):
    """Rows of a FUNCODE table.  addr_of(group, par) -> (ethernet, serial)."""
    rows = []
    for g in groups:
        rows.append([GROUP_MARK[lang], "P" + group_code(g.num), pick(g.name, lang)] + [""] * 9)
        for p in g.pars:
            rows.extend(par_rows(g.num, p, lang, addr_of(g.num, p)))
    if special:
        title, entries = special
        rows.append([SPECIAL_MARK[lang] + pick(title, lang)] + [""] * 11)
        for gnum, p in entries:
            rows.extend(par_rows(gnum, p, lang, addr_of(gnum, p)))
    return rows


def par_rows(gnum, p, lang, addrs):
    eth, ser = addrs
    if p.default is MD:
        default = MODEL_DEPENDENT[lang]
    elif p.disp == 2:
        default = str(int(p.default))
    else:
        default = p.default if isinstance(p.default, str) else fmt_number(p.default, p.scale)
    lo = p.lo if isinstance(p.lo, str) else fmt_number(p.lo, p.scale)
    hi = p.hi if isinstance(p.hi, str) else fmt_number(p.hi, p.scale)
    if p.disp == 0:
        cells = chunk_lines(option_lines(p, lang))
    else:
        cells = [range_text(p, lang)]
    first = [str(eth), str(ser), par_code(gnum, p.num), pick(p.name, lang), default,
             str(p.scale), str(p.attr), str(p.disp), lo, hi, p.unit, cells[0]]
    rows = [first]
    for extra in cells[1:]:
        rows.append(["/"] + [""] * 10 + [extra])
    return rows


def status_rows(entries, lang):
    """entries: list of dicts with code, eth, ser, name, unit, scale, refresh, poll, rec."""
    rows = []
    for e in entries:
        rows.append([e["code"], str(e["eth"]), str(e["ser"]), pick(e["name"], lang),
                     pick(e["unit"], lang), str(e["scale"]), "%02d" % e["refresh"],
                     "%02d" % e["poll"], str(e["rec"])])
    return rows


def alarm_rows(entries, lang):
    """entries: list of (code, short, name, causes, remedies); causes and remedies are
    lists of pairs; every pair beyond the first goes into a continuation row."""
    rows = []
    for code, short, name, causes, remedies in entries:
        n = max(len(causes), len(remedies))
        for i in range(n):
            c = pick(causes[i], lang) if i < len(causes) else ""
            r = pick(remedies[i], lang) if i < len(remedies) else ""
            if i == 0:
                rows.append([str(code), pick(short, lang), pick(name, lang), c, r])
            else:
                # continuation texts are appended as they stand: keep the words apart
                if lang == "EN":
                    c, r = (" " + c) if c else c, (" " + r) if r else r
                rows.append(["/", "", "", c, r])
    return rows


def signal_rows(entries, lang):
    rows = []
    for i, s in enumerate(entries):
        rows.append([str(i + 1), str(s["addr"]), pick(s["name"], lang), str(s["scale"]),
                     str(s["bit"]), s["unit"], str(s["max"]), str(s["min"]),
                     str(s["kind"]), s["code"], str(s["cfg"]), str(s["type"]),
                     s["defn"], str(s["prec"]), pick(s["check"], lang)])
    return rows


_CODE_RE = None


def relabel_hex(text):
    """Parameter labels inside texts as a model with hexadecimal numbering shows them."""
    import re
    def code(m):
        g = 10 * int(m.group(1)[0], 16) + int(m.group(1)[1], 16)
        n = int(m.group(2))
        return ("P%02X.%02X" if g < 10 else "P%X.%02X") % (g, n)
    text = re.sub(r"P([0-9A-F]{2})\.(\d{2})", code, text)
    text = re.sub(r"(?<![0-9A-Za-z])P(\d{2})(?=组|\s|,|\)|$)", lambda m: "P%X" % int(m.group(1)) if int(m.group(1)) >= 10 else m.group(0), text)
    return text


# Columns holding free text, per table (the others are read as numbers or codes).
TEXT_COLUMNS = {"FUNCODE": (2, 3, 11), "STATUS": (3,), "ALARM": (2, 3, 4), "COMSIGNAL": (2, 14), "ETHSIGNAL": (2, 14)}


def relabel_rows(table, rows):
    cols = TEXT_COLUMNS[table]
    out = []
    for r in rows:
        r = list(r)
        for c in cols:
            if table == "FUNCODE" and c == 2:
                continue
            r[c] = relabel_hex(r[c])
        out.append(r)
    return out
