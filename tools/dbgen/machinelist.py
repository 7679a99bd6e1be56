"""MACHINE_LIST: one row per model; the columns are described in data/Database/README.md."""

import models as catalogue
import tables

COLUMNS = 16
ACCESS_REFUSED = 7       # drive exception code of a read refused behind the password
NO_FAULT = 0             # value of the fault register without fault


def _find(groups, gnum, pnum):
    for g in groups:
        if g.num == gnum:
            for pos, p in enumerate(g.pars):
                if p.num == pnum:
                    return g, pos, p
    raise KeyError("P%02d.%02d" % (gnum, pnum))


_cache = {}


def models_list():
    if not _cache:
        for name, code, kind, builder, extra in catalogue.MODELS:
            tables.HEX = bool(extra.get("hex"))
            _cache[name] = {"name": name, "code": code, "kind": kind, "content": builder(), "extra": extra}
        tables.HEX = False
    return [_cache[m[0]] for m in catalogue.MODELS]


def models():
    return models_list()


def row(m):
    c = m["content"]
    x = m["extra"]
    groups = c["groups"]
    hidden = [g.num for g in groups if g.hidden]
    startup = x.get("startup", (7, 7))
    sg, spos, sp = _find(groups, *startup)
    addr = lambda g, p: g * 100 + p
    pw = x.get("password", (7, 0))
    _find(groups, *pw)
    fg, fnum = x["fault"]
    rg, rnum = x["record"]
    _, fpos, _ = _find(groups, fg, fnum)
    _, rpos, _ = _find(groups, rg, rnum)
    if x.get("bits"):
        # bit-mask fault models: the fault words and the first record by address
        col9 = addr(fg, fnum)
        col10 = addr(rg, rnum) if m["name"] == "eVARG" else rg * 100 + rpos
    else:
        col9 = fg * 256 + fpos
        col10 = rg * 256 + rpos
    return [m["name"], str(addr(startup[0], startup[1])), str(addr(startup[0], startup[1])),
            str(m["code"]), str(1 if x.get("hex") else 0), str(hidden[0] if hidden else -1),
            str(pw[0] * 256 + pw[1]), str(x.get("refused", ACCESS_REFUSED)),
            str(x.get("nofault", NO_FAULT)), str(col9), str(col10), str(x["count"]),
            str(x.get("words", 1)), str(m["kind"]), str(x.get("units", 0)), x.get("version", "V1.00")]


def rows():
    return [row(m) for m in models_list()]
