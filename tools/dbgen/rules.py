"""Checks of the table rules on the CSV files of a table folder.

These are the rules the program applies when it loads a table, plus the consistency
the machine object and the views rely on (references, addresses, polling runs)."""

import csv
import os
import re

LANG_FILES = {"EN": "English.ini", "CN": "Chinese.ini"}
FALLBACK = {"EN": ("Group", "Special", "Model dependent"), "CN": ("功能组", "特殊参数", "机型确定")}
TABLES = ("FUNCODE", "STATUS", "ALARM", "COMSIGNAL", "ETHSIGNAL")
COLS = {"FUNCODE": 12, "STATUS": 9, "ALARM": 5, "COMSIGNAL": 15, "ETHSIGNAL": 15, "LIST": 16}
MAX_CELL = 511
REQUIRED = ("FUNCODE", "STATUS", "ALARM")


def wide_len(text):
    return sum(2 if ord(ch) > 0xFFFF else 1 for ch in text)


def markers(folder):
    """Marker words per language, from the language files when they are present."""
    lang_dir = os.path.normpath(os.path.join(folder, "..", "Language"))
    out = {}
    for lang, fname in LANG_FILES.items():
        words = dict(zip(("IDS_CReadExcelConfigure_str12", "IDS_CReadExcelConfigure_str16", "IDS_TYPE_MACHINE"), FALLBACK[lang]))
        path = os.path.join(lang_dir, fname)
        if os.path.exists(path):
            with open(path, encoding="utf-8-sig") as f:
                for line in f:
                    if "=" in line and not line.startswith(";"):
                        k, v = line.rstrip("\r\n").split("=", 1)
                        if k.strip() in words:
                            words[k.strip()] = v.strip()
        out[lang] = (words["IDS_CReadExcelConfigure_str12"], words["IDS_CReadExcelConfigure_str16"], words["IDS_TYPE_MACHINE"])
    return out


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def to_int(text):
    text = text.strip()
    if not re.fullmatch(r"[-+]?\d+", text):
        raise ValueError(text)
    return int(text)


def hexdigit(ch):
    if ch.isdigit():
        return int(ch)
    if ch.lower() in "abcdef":
        return int(ch, 16)
    return None


def group_of(text):
    """Group number of one or two digit characters (10 x first + second), or None."""
    if not 1 <= len(text) <= 2:
        return None
    ds = [hexdigit(c) for c in text]
    if None in ds:
        return None
    return ds[0] if len(ds) == 1 else 10 * ds[0] + ds[1]


def parse_ref(text):
    m = re.fullmatch(r"[Pp]([0-9A-Fa-f]{1,2})\.(\d{1,2})", text)
    if not m:
        return None
    g = group_of(m.group(1))
    return None if g is None else (g, int(m.group(2)))


def limit_value(text, scale):
    """(kind, value): ('ref', (g, n)) or ('num', stored integer under |scale|)."""
    t = text.replace(" ", "").replace("\t", "")
    if t[:1] in ("P", "p"):
        r = parse_ref(t)
        if r is None:
            raise ValueError("reference " + text)
        return "ref", r
    if abs(scale) == 1:
        v = to_int(t)
    else:
        v = int(float(t) * abs(scale))
    return "num", v


def split_options(cells):
    """Option texts of one parameter: lines joined across a trailing "/"."""
    out = []
    for cell in cells:
        pending = ""
        for line in cell.split("\n"):
            if line.endswith("/"):
                pending += line[:-1]
                continue
            out.append(pending + line)
            pending = ""
        if pending:
            out.append(pending)
    return out


OPTION_RE = re.compile(r"^(\d+)\s*[:：]")


class Funcode:
    def __init__(self):
        self.groups = {}      # g -> {num: row}
        self.special = []
        self.special_name = None
        self.params = {}      # (g, n) -> dict


def check_funcode(name, rows, mark, errors):
    fc = Funcode()
    group = None
    in_special = False
    last = None
    refs = []
    eth_seen, ser_seen = {}, {}
    for i, r in enumerate(rows, 1):
        where = "%s row %d" % (name, i)
        c0 = r[0]
        if mark[0] in c0:
            in_special = False
            last = None
            if not r[1][:1] in ("P", "p"):
                errors.append("%s col 1: group code without P" % where)
                continue
            g = group_of(r[1][1:]) if len(r[1]) == 3 else None
            if g is None:
                errors.append("%s col 1: group number invalid" % where)
                continue
            if not (r[2] or r[3]):
                errors.append("%s col 2: group name empty" % where)
            if wide_len(r[2] or r[3]) > 199:
                errors.append("%s col 2: group name longer than 199" % where)
            if g > 29:
                errors.append("%s: group %d beyond the 30 groups a drive has" % (where, g))
            if g in fc.groups:
                errors.append("%s: group %d defined twice" % (where, g))
            fc.groups[g] = {}
            group = g
            continue
        if mark[1] in c0:
            if fc.special_name is not None:
                errors.append("%s: second special set" % where)
            fc.special_name = c0
            if wide_len(c0) > 99:
                errors.append("%s col 0: special set name longer than 99" % where)
            in_special = True
            last = None
            continue
        if "/" in c0:
            if last is None:
                errors.append("%s: continuation row without a parameter above" % where)
            elif not r[11]:
                errors.append("%s col 11: continuation options empty" % where)
            else:
                last["cells"].append(r[11])
            continue
        if group is None and not in_special:
            errors.append("%s: parameter row before the first group" % where)
            continue
        try:
            eth, ser = to_int(r[0]), to_int(r[1])
        except ValueError:
            errors.append("%s col 0/1: address not an integer" % where)
            continue
        if "." not in r[2]:
            errors.append("%s col 2: code without point" % where)
            continue
        gtext, ntext = r[2].split(".", 1)
        g = group_of(gtext)
        if not in_special and g != group:
            errors.append("%s col 2: code %s not in group %d" % (where, r[2], group))
            continue
        try:
            num = to_int(ntext)
        except ValueError:
            errors.append("%s col 2: number invalid" % where)
            continue
        if not 0 <= num <= 99:
            errors.append("%s col 2: number %d outside 0..99" % (where, num))
        if not r[3]:
            errors.append("%s col 3: name empty" % where)
        try:
            scale = to_int(r[5])
        except ValueError:
            scale = 0
        if scale == 0 or not -32768 <= scale <= 32767:
            errors.append("%s col 5: scale must be a non-zero 16-bit number" % where)
            scale = 1
        if r[6] not in ("0", "1", "2"):
            errors.append("%s col 6: attribute out of range" % where)
        if r[7] not in ("0", "1", "2", "3"):
            errors.append("%s col 7: display type out of range" % where)
            continue
        disp = int(r[7])
        lim = []
        for col in (8, 9):
            if wide_len(r[col]) > 19:
                errors.append("%s col %d: limit text longer than 19" % (where, col))
            try:
                kind, val = limit_value(r[col], scale)
            except ValueError:
                errors.append("%s col %d: limit invalid (%r)" % (where, col, r[col]))
                lim.append(None)
                continue
            if kind == "num":
                # both readings of a negative scale must stay in range
                for v in (val, -val if scale < 0 else val):
                    if not -32768 <= v <= 65535:
                        errors.append("%s col %d: limit out of range" % (where, col))
                        break
            else:
                refs.append((where, col, val))
            lim.append((kind, val))
        if lim[0] and lim[1] and lim[0][0] == lim[1][0] == "num" and lim[0][1] > lim[1][1]:
            errors.append("%s: minimum above maximum" % where)
        if wide_len(r[4]) > 99:
            errors.append("%s col 4: default longer than 99" % where)
        if wide_len(r[10]) > 19:
            errors.append("%s col 10: short text longer than 19" % where)
        if not r[11]:
            errors.append("%s col 11: options empty" % where)
        par = {"where": where, "eth": eth, "ser": ser, "scale": scale, "disp": disp,
               "default": r[4], "lim": lim, "cells": [r[11]], "special": in_special, "name": r[3]}
        last = par
        if in_special:
            fc.special.append(par)
            if len(fc.special) > 100:
                errors.append("%s: special set holds more than 100 parameters" % where)
            par["code"] = (g, num)
            continue
        if num in fc.groups[group]:
            errors.append("%s: P%02d.%02d defined twice" % (where, group, num))
        fc.groups[group][num] = par
        fc.params[(group, num)] = par
        if len(fc.groups[group]) > 100:
            errors.append("%s: group holds more than 100 parameters" % where)
        for seen, a, link in ((eth_seen, eth, "Ethernet"), (ser_seen, ser, "serial")):
            if a in seen:
                errors.append("%s: %s address %d also used by %s" % (where, link, a, seen[a]))
            seen[a] = where
    for where, col, (g, n) in refs:
        if (g, n) not in fc.params:
            errors.append("%s col %d: reference P%02d.%02d to no parameter" % (where, col, g, n))
    for par in list(fc.params.values()) + fc.special:
        check_options(par, mark, errors)
    for par in fc.special:
        orig = fc.params.get(par["code"])
        if orig is None:
            errors.append("%s: special set entry P%02d.%02d is no parameter" % ((par["where"],) + par["code"]))
        elif (orig["eth"], orig["ser"]) != (par["eth"], par["ser"]):
            errors.append("%s: special set entry addresses differ from the parameter's" % par["where"])
    return fc


def check_options(par, mark, errors):
    where = par["where"]
    for cell in par["cells"]:
        if wide_len(cell) > MAX_CELL:
            errors.append("%s col 11: options cell longer than %d" % (where, MAX_CELL))
    texts = split_options(par["cells"])
    for t in texts:
        if wide_len(t) > MAX_CELL:
            errors.append("%s: option text longer than %d" % (where, MAX_CELL))
    default = par["default"]
    if par["disp"] == 0:
        values = []
        for t in texts:
            m = OPTION_RE.match(t)
            if not m:
                errors.append("%s: option line %r has no value" % (where, t))
                continue
            values.append(int(m.group(1)))
        if len(values) > 255:
            errors.append("%s: more than 255 options" % where)
        if len(set(values)) != len(values):
            errors.append("%s: option value repeated" % where)
        if default != mark[2]:
            try:
                if to_int(default) not in values:
                    errors.append("%s: default %s is no option" % (where, default))
            except ValueError:
                errors.append("%s: default %r not a number" % (where, default))
        lo, hi = par["lim"]
        if values and lo and hi and lo[0] == hi[0] == "num" and (min(values) < lo[1] or max(values) > hi[1]):
            errors.append("%s: option values outside the limits" % where)
        return
    if default == mark[2]:
        return
    try:
        v = float(default)
    except ValueError:
        errors.append("%s col 4: default %r not a number" % (where, default))
        return
    s = abs(par["scale"])
    stored = int((v + 0.2 / s) * s) if v >= 0 else int((v - 0.2 / s) * s)
    lo, hi = par["lim"]
    if lo and lo[0] == "num" and stored < lo[1]:
        errors.append("%s: default below the minimum" % where)
    if hi and hi[0] == "num" and stored > hi[1]:
        errors.append("%s: default above the maximum" % where)


def check_status(name, rows, errors):
    entries = []
    eth_seen, ser_seen = {}, {}
    for i, r in enumerate(rows, 1):
        where = "%s row %d" % (name, i)
        try:
            eth, ser, scale = to_int(r[1]), to_int(r[2]), to_int(r[5])
            refresh, poll, rec = to_int(r[6]), to_int(r[7]), to_int(r[8])
        except ValueError:
            errors.append("%s: integer column invalid" % where)
            continue
        if eth == 0:
            errors.append("%s col 1: Ethernet address is 0" % where)
        if ser == 0:
            errors.append("%s col 2: serial address is 0" % where)
        if not r[3]:
            errors.append("%s col 3: name empty" % where)
        if not r[4]:
            errors.append("%s col 4: unit empty" % where)
        if scale == 0:
            errors.append("%s col 5: scale 0" % where)
        if not (0 <= refresh <= 99 and refresh % 10 <= 7 and refresh // 10 <= 7):
            errors.append("%s col 6: refresh class digits must be 0..7" % where)
        if not 0 <= poll <= 99:
            errors.append("%s col 7: polling group must have two digits" % where)
        if rec not in (0, 1):
            errors.append("%s col 8: record flag must be 0 or 1" % where)
        for seen, a, link in ((eth_seen, eth, "Ethernet"), (ser_seen, ser, "serial")):
            if a >= 1:
                if a in seen:
                    errors.append("%s: %s address %d also used by %s" % (where, link, a, seen[a]))
                seen[a] = where
        entries.append((where, eth, ser, poll, refresh))
    if len(entries) > 200:
        errors.append("%s: more than 200 entries" % name)
    # every polling run reads one block: its addresses must follow each other
    for link, ai, digit in (("serial", 2, 1), ("Ethernet", 1, 10)):
        run = []
        for e in entries + [None]:
            if e is not None and e[ai] < 1:
                continue
            gd = None if e is None else (e[3] // digit) % 10
            if run and (e is None or gd != run[0][0]):
                addrs = [x[1] for x in run]
                if addrs != list(range(addrs[0], addrs[0] + len(addrs))):
                    errors.append("%s: %s polling run from %s has gaps in its addresses" % (name, link, run[0][2]))
                if len({x[3] for x in run}) > 1:
                    errors.append("%s: %s polling run from %s mixes refresh classes" % (name, link, run[0][2]))
                run = []
            if e is not None:
                run.append((gd, e[ai], e[0], (e[4] // digit) % 10))
    return entries


def check_alarm(name, rows, errors):
    entries = []
    for i, r in enumerate(rows, 1):
        where = "%s row %d" % (name, i)
        if "/" in r[0]:
            if not entries:
                errors.append("%s: continuation row without an entry above" % where)
                continue
            if not (r[3] or r[4]):
                errors.append("%s: continuation row with neither cause nor remedy" % where)
            entries[-1][3] += r[3]
            entries[-1][4] += r[4]
            continue
        try:
            code = to_int(r[0])
        except ValueError:
            errors.append("%s col 0: fault code not an integer" % where)
            continue
        for col, what in ((1, "short name"), (2, "name"), (3, "cause"), (4, "remedy")):
            if not r[col]:
                errors.append("%s col %d: %s empty" % (where, col, what))
        entries.append([where, code, r[2], r[3], r[4]])
    for where, code, nm, cause, remedy in entries:
        if wide_len(nm) > 255:
            errors.append("%s: name longer than 255" % where)
        if wide_len(cause) > MAX_CELL or wide_len(remedy) > MAX_CELL:
            errors.append("%s: cause or remedy longer than %d with its continuation rows" % (where, MAX_CELL))
    if len(entries) > 700:
        errors.append("%s: more than 700 entries" % name)
    return entries


def check_signal(name, rows, fc, errors):
    kinds = []
    types = set()
    for i, r in enumerate(rows, 1):
        where = "%s row %d" % (name, i)
        try:
            ints = [to_int(r[c]) for c in (0, 1, 3, 4, 6, 7, 8, 10, 11, 13)]
        except ValueError:
            errors.append("%s: integer column invalid" % where)
            continue
        _, addr, scale, bit, hi, lo, kind, cfg, typ, prec = ints
        if not r[2]:
            errors.append("%s col 2: name empty" % where)
        if wide_len(r[2]) > 99:
            errors.append("%s col 2: name longer than 99" % where)
        if not r[5]:
            errors.append("%s col 5: unit empty" % where)
        if wide_len(r[5]) > 7:
            errors.append("%s col 5: unit longer than 7" % where)
        if scale == 0 or not -32768 <= scale <= 32767:
            errors.append("%s col 3: scale must be a non-zero 16-bit number" % where)
        if not r[9]:
            errors.append("%s col 9: function code empty" % where)
        else:
            code = parse_ref(r[9])
            if code is None:
                errors.append("%s col 9: function code malformed" % where)
            elif fc is not None and code not in fc.params:
                errors.append("%s col 9: %s is no parameter" % (where, r[9]))
        if not 0 <= typ <= 6:
            errors.append("%s col 11: type outside 0..6" % where)
        types.add(typ)
        d = r[12]
        if typ in (1, 3):
            try:
                float(d)
            except ValueError:
                errors.append("%s col 12: factor %r not a number" % (where, d))
        elif typ != 0:
            if not d:
                errors.append("%s col 12: definition empty" % where)
            else:
                terms = d.split(" ")
                if len(terms) > 32:
                    errors.append("%s col 12: more than 32 terms" % where)
                for t in terms:
                    m = re.fullmatch(r"([Pp][0-9A-Fa-f]{1,2}\.\d{1,2})(\*([-+]?\d+(\.\d*)?))?", t)
                    code = parse_ref(m.group(1)) if m else None
                    if code is None:
                        errors.append("%s col 12: term %r malformed" % (where, t))
                    elif fc is not None and code not in fc.params:
                        errors.append("%s col 12: %s is no parameter" % (where, t))
        if not r[14]:
            errors.append("%s col 14: check text empty" % where)
        if hi <= lo:
            errors.append("%s: display maximum not above minimum" % where)
        if kind not in (0, 1, 2) or not 0 <= bit <= 15:
            errors.append("%s: bit kind or bit number out of range" % where)
        if prec < 1:
            errors.append("%s col 13: precision reference below 1" % where)
        kinds.append((where, kind, bit, addr, cfg))
    # bit rows come as 16 after the word they belong to
    i = 0
    while i < len(kinds):
        where, kind, bit, addr, cfg = kinds[i]
        if kind != 0:
            errors.append("%s: bit row without its word" % where)
            i += 1
            continue
        j = i + 1
        while j < len(kinds) and kinds[j][1] != 0:
            j += 1
        bits = kinds[i + 1:j]
        if bits:
            if [b[2] for b in bits] != list(range(16)) or any(b[3] != addr for b in bits):
                errors.append("%s: bit-field word must be followed by bits 0..15 of its address" % where)
        i = j
    cfgs = [k[4] for k in kinds if k[4] > 0]
    if cfgs and (max(cfgs) - min(cfgs) >= 128 or len(set(cfgs)) != len(cfgs)):
        errors.append("%s: configuration addresses must be distinct and within 128 words" % name)
    if len(kinds) > 200:
        errors.append("%s: more than 200 entries" % name)
    return types, kinds


def check_machine_list(rows, errors):
    names = []
    for i, r in enumerate(rows, 1):
        where = "MACHINE_LIST row %d" % i
        if not r[0] or "_" in r[0]:
            errors.append("%s: model name empty or holding '_'" % where)
        try:
            [to_int(c) for c in r[1:15]]
        except ValueError:
            errors.append("%s: columns 1 to 14 must be integers" % where)
        names.append(r[0])
    if len(set(names)) != len(names):
        errors.append("MACHINE_LIST: model name repeated")
    if len(rows) > 100:
        errors.append("MACHINE_LIST: more than 100 rows")
    return rows


def check_folder(folder):
    errors = []
    mk = markers(folder)
    files = sorted(n for n in os.listdir(folder) if n.endswith(".csv"))
    data = {}
    for n in files:
        rows = read_csv(os.path.join(folder, n))
        base = n[:-4]
        if base == "MACHINE_LIST":
            table = "LIST"
        else:
            parts = base.split("_")
            if len(parts) != 3 or parts[0] not in mk or parts[2] not in TABLES:
                errors.append("%s: name is not LANG_MODEL_TABLE" % n)
                continue
            table = parts[2]
        if not rows:
            errors.append("%s: no rows" % n)
            continue
        if rows[0] and rows[0][0].startswith("\ufeff"):
            errors.append("%s: starts with a byte-order mark, which would become part of the first cell" % n)
        for i, r in enumerate(rows, 1):
            if len(r) != COLS[table]:
                errors.append("%s row %d: %d columns instead of %d" % (n, i, len(r), COLS[table]))
            for c, cell in enumerate(r):
                if wide_len(cell) > MAX_CELL:
                    errors.append("%s row %d col %d: cell longer than %d" % (n, i, c, MAX_CELL))
        data[base] = rows
    if errors:
        return errors
    if "MACHINE_LIST" not in data:
        return ["MACHINE_LIST.csv missing"]
    mlist = check_machine_list(data["MACHINE_LIST"], errors)
    names = [r[0] for r in mlist]
    for base in data:
        if base != "MACHINE_LIST" and base.split("_")[1] not in names:
            errors.append("%s.csv: model not in MACHINE_LIST" % base)
    shape = {}
    for r in mlist:
        model = r[0]
        for lang in sorted(mk):
            pre = "%s_%s_" % (lang, model)
            for t in REQUIRED:
                if pre + t not in data:
                    errors.append("%s%s.csv missing" % (pre, t))
            if pre + "FUNCODE" not in data:
                continue
            fc = check_funcode(pre + "FUNCODE", data[pre + "FUNCODE"], mk[lang], errors)
            st = check_status(pre + "STATUS", data.get(pre + "STATUS", []), errors)
            al = check_alarm(pre + "ALARM", data.get(pre + "ALARM", []), errors)
            sig = {}
            for t in ("COMSIGNAL", "ETHSIGNAL"):
                if pre + t in data:
                    sig[t] = check_signal(pre + t, data[pre + t], fc, errors)
            check_model_data(pre, r, fc, al, errors)
            check_text_refs(pre, data, fc, r[4] == "1", errors)
            shape[(model, lang)] = structure(fc, st, al, sig, data, pre)
        if (model, "EN") in shape and (model, "CN") in shape and shape[(model, "EN")] != shape[(model, "CN")]:
            errors.append("%s: English and Chinese tables differ in codes, addresses, scales, limits or option values" % model)
    return errors


def structure(fc, st, al, sig, data, pre):
    """Everything of a model's tables that must not depend on the language."""
    pars = sorted((k, p["eth"], p["ser"], p["scale"], p["disp"], str(p["lim"]),
                   tuple(OPTION_RE.match(t).group(1) if OPTION_RE.match(t) else "" for t in split_options(p["cells"])) if p["disp"] == 0 else ())
                  for k, p in fc.params.items())
    status = [e[1:] for e in st]
    alarms = [e[1] for e in al]
    sigs = {t: [k[1:] for k in v[1]] for t, v in sig.items()}
    return pars, status, alarms, sigs, len(fc.special), sorted(fc.groups)


def check_model_data(pre, r, fc, alarms, errors):
    """Machine-list columns that point into the model's function codes."""
    ints = [int(c) for c in r[1:15]]
    start_eth, start_ser, code, hexnum, hidden, password, refused, nofault, c9, c10, c11, words, kind, units = ints
    addr_eth = {p["eth"]: k for k, p in fc.params.items()}
    addr_ser = {p["ser"]: k for k, p in fc.params.items()}
    where = "MACHINE_LIST %s (%s)" % (r[0], pre[:2])
    if start_eth not in addr_eth or start_ser not in addr_ser:
        errors.append("%s: start-up register is no parameter" % where)
    if hidden != -1 and hidden not in fc.groups:
        errors.append("%s: hidden group %d does not exist" % (where, hidden))
    if (password // 256, password % 256) not in fc.params:
        errors.append("%s: password parameter does not exist" % where)
    elif fc.params[(password // 256, password % 256)]["disp"] != 3:
        errors.append("%s: password parameter should be shown formatted (display type 3)" % where)
    if not 1 <= refused <= 99:
        errors.append("%s: access-refused code must be a drive code 1..99" % where)
    bits = r[0] in ("VX7100", "eVARG")
    def by_pos(g, pos):
        grp = fc.groups.get(g)
        if grp is None or pos >= len(grp):
            return None
        return list(grp.values())[pos]
    if bits:
        first = addr_ser.get(c9)
        if first is None:
            errors.append("%s: column 9 is no fault word address" % where)
        else:
            for k in range(words):
                if c9 + k not in addr_ser:
                    errors.append("%s: fault word %d missing" % (where, k))
        start = c10 if r[0] == "eVARG" else (by_pos(c10 // 100, c10 % 100) or {}).get("ser")
        need = 140 if r[0] == "VX7100" else 96
        if len(alarms) < need:
            errors.append("%s: %d alarm entries, the bit mapping needs %d" % (where, len(alarms), need))
    else:
        if by_pos(c9 // 256, c9 % 256) is None:
            errors.append("%s: column 9 is no parameter" % where)
        p = by_pos(c10 // 256, c10 % 256)
        start = None if p is None else p["ser"]
        codes = [a[1] for a in alarms]
        if len(set(codes)) != len(codes):
            errors.append("%s: fault code repeated in the alarm table" % where)
        if nofault not in codes:
            errors.append("%s: no alarm entry for the no-fault value" % where)
        current = by_pos(c9 // 256, c9 % 256)
        if current is not None and current["disp"] == 0:
            values = {int(OPTION_RE.match(t).group(1)) for t in split_options(current["cells"]) if OPTION_RE.match(t)}
            if values != set(codes):
                errors.append("%s: options of the current-fault parameter differ from the alarm codes" % where)
    if start is None:
        errors.append("%s: column 10 is no parameter" % where)
    else:
        for i in range(c11):
            if start + i not in addr_ser:
                errors.append("%s: fault-record parameter %d (address %d) missing" % (where, i, start + i))


TEXT_COLS = {"FUNCODE": (3, 11), "STATUS": (3,), "ALARM": (2, 3, 4), "COMSIGNAL": (2, 14), "ETHSIGNAL": (2, 14)}


def check_text_refs(pre, data, fc, hexnum, errors):
    """Parameter labels quoted in names, options, causes and remedies must exist, written
    as the program shows them (hexadecimal for models with hexadecimal numbering)."""
    pat = re.compile(r"(?<![0-9A-Za-z])P([0-9A-F]{1,2})\.([0-9A-F]{2})(?![0-9A-Za-z])" if hexnum else r"(?<![0-9A-Za-z])P(\d{2})\.(\d{2})(?![0-9A-Za-z])")
    for table, cols in TEXT_COLS.items():
        rows = data.get(pre + table, [])
        for i, r in enumerate(rows, 1):
            if table == "FUNCODE" and r[7:8] != ["0"] and r[0] != "/" and not r[0].lstrip("-").isdigit():
                continue  # group and special headers
            for c in cols:
                for m in pat.finditer(r[c]):
                    if hexnum:
                        code = (int(m.group(1), 16), int(m.group(2), 16))
                    else:
                        code = (int(m.group(1)), int(m.group(2)))
                    if code not in fc.params:
                        errors.append("%s%s row %d col %d: %s names no parameter" % (pre, table, i, c, m.group(0)))
