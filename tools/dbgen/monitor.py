"""Status (monitored values) and oscilloscope signal tables."""

from tables import T

SER_BASE = 0x3100   # monitored values on the serial link
ETH_BASE = 0x1100   # monitored values on the Ethernet link
SIG_BASE = 0x5000   # oscilloscope words
CFG_BASE = 0x3400   # oscilloscope configuration block


def S(name, unit, scale, poll, refresh, rec=0, links="SE"):
    """One monitored value: poll/refresh as (serial digit, Ethernet digit)."""
    return {"name": name, "unit": unit, "scale": scale, "poll": poll, "refresh": refresh,
            "rec": rec, "links": links}


def status_entries(items, prefix="d"):
    """Number the entries and give them consecutive addresses per link."""
    ser, eth = SER_BASE, ETH_BASE
    out = []
    for i, it in enumerate(items):
        e = dict(it)
        e["code"] = "%s%d.%02d" % (prefix, i // 100, i % 100)
        if "S" in it["links"]:
            e["ser"] = ser
            ser += 1
        else:
            e["ser"] = -1
        if "E" in it["links"]:
            e["eth"] = eth
            eth += 1
        else:
            e["eth"] = -1
        ps, pe = it["poll"]
        rs, re_ = it["refresh"]
        e["poll"] = pe * 10 + ps
        e["refresh"] = re_ * 10 + rs
        out.append(e)
    return out


FAST, MID, SLOW, LINK = (1, 1), (2, 2), (3, 3), (4, 4)
R_FAST, R_MID, R_SLOW = (6, 7), (3, 4), (1, 1)


def W(name, unit, scale, typ, defn, code, hi, lo, prec=1, check=None):
    """One oscilloscope word signal."""
    return {"name": name, "unit": unit, "scale": scale, "type": typ, "defn": defn,
            "code": code, "max": hi, "min": lo, "prec": prec, "kind": 0, "bit": 0,
            "check": check or T("word", "字")}


def bitfield(name, code, bits, kind=1):
    """A 16-bit word followed by its 16 bit rows."""
    rows = [W(name, "NULL", 1, 0, "-", code, 65535, 0, 1, T("bit-field word", "位字"))]
    for b in range(16):
        en, cn = bits[b] if b < len(bits) else ("Bit %d (reserved)" % b, "位%d（保留）" % b)
        r = W(T("%s: bit %d %s" % (pick_en(name), b, en), "%s：位%d %s" % (pick_cn(name), b, cn)),
              "NULL", 1, 0, "-", code, 1, 0, 1, T("bit", "位"))
        r["kind"] = kind
        r["bit"] = b
        rows.append(r)
    return rows


def pick_en(t):
    return t[0] if isinstance(t, tuple) else t


def pick_cn(t):
    return t[1] if isinstance(t, tuple) else t


def signal_entries(items):
    """Give the words their addresses (bit rows share the address of their word) and
    every row its place in the configuration block."""
    out = []
    word = SIG_BASE - 1
    for i, it in enumerate(items):
        e = dict(it)
        if e["kind"] == 0:
            word += 1
        e["addr"] = word
        e["cfg"] = CFG_BASE + i
        out.append(e)
    return out
