#!/usr/bin/python3
"""Generator of the device database tables (data/Database/*.csv).

    dbgen.py [--out DIR]     write MACHINE_LIST.csv and every model's tables
    dbgen.py --check [DIR]   check the tables in DIR against the table rules and
                             against what this generator writes; exit 1 on a fault

Standard library only.  The CSV files are UTF-8, RFC 4180, one table each; the build
packs them into the program folder's Database/.
"""

import argparse
import csv
import io
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean when ctest runs us
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tables  # noqa: E402
from tables import LANGS  # noqa: E402
import machinelist  # noqa: E402
import rules  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "data", "Database"))


def to_csv(rows):
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\r\n")
    for r in rows:
        w.writerow(r)
    return buf.getvalue()


def build():
    """All files: name -> rows."""
    files = {"MACHINE_LIST.csv": machinelist.rows()}
    for m in machinelist.models():
        content = m["content"]
        addr = lambda g, p: (g * 100 + p.num, g * 100 + p.num)
        tables.HEX = bool(m["extra"].get("hex"))
        for lang in LANGS:
            pre = "%s_%s_" % (lang, m["name"])
            files[pre + "FUNCODE.csv"] = tables.funcode_rows(content["groups"], content.get("special"), lang, addr)
            files[pre + "STATUS.csv"] = tables.status_rows(content["status"], lang)
            files[pre + "ALARM.csv"] = tables.alarm_rows(content["alarms"], lang)
            if content.get("com"):
                files[pre + "COMSIGNAL.csv"] = tables.signal_rows(content["com"], lang)
            if content.get("eth"):
                files[pre + "ETHSIGNAL.csv"] = tables.signal_rows(content["eth"], lang)
            if m["extra"].get("hex"):
                for key in [k for k in files if k.startswith(pre)]:
                    table = key[len(pre):-4]
                    files[key] = tables.relabel_rows(table, files[key])
    tables.HEX = False
    return {name: to_csv(rows) for name, rows in files.items()}


def print_stats():
    for m in machinelist.models():
        c = m["content"]
        pars = sum(len(g.pars) for g in c["groups"])
        print("%-18s groups %2d  parameters %3d  special %2d  status %3d  alarms %3d  com %3d  eth %3d" % (
            m["name"], len(c["groups"]), pars, len(c["special"][1]) if c.get("special") else 0,
            len(c["status"]), len(c["alarms"]), len(c.get("com") or []), len(c.get("eth") or [])))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="check instead of writing")
    ap.add_argument("--out", default=DEFAULT_DIR, help="table folder (default: data/Database)")
    ap.add_argument("--stats", action="store_true", help="print groups, parameters, status, alarm and signal counts per model")
    ap.add_argument("dir", nargs="?", help="table folder for --check")
    args = ap.parse_args()
    folder = args.dir or args.out
    generated = build()
    if args.stats:
        print_stats()
        return 0
    if not args.check:
        os.makedirs(folder, exist_ok=True)
        for name, text in sorted(generated.items()):
            with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
                f.write(text)
        stale = [n for n in os.listdir(folder) if n.endswith(".csv") and n not in generated]
        for n in stale:
            print("not written by the generator: %s" % n, file=sys.stderr)
        errors = rules.check_folder(folder)
    else:
        errors = []
        on_disk = {n for n in os.listdir(folder) if n.endswith(".csv")}
        for name in sorted(set(generated) - on_disk):
            errors.append("%s: missing (run tools/dbgen/dbgen.py)" % name)
        for name in sorted(on_disk - set(generated)):
            errors.append("%s: not made by the generator" % name)
        for name in sorted(on_disk & set(generated)):
            with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
                if f.read() != generated[name]:
                    errors.append("%s: differs from the generator's output" % name)
        errors += rules.check_folder(folder)
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print("%d fault(s)" % len(errors), file=sys.stderr)
        return 1
    print("%d tables, no fault" % len(generated))
    return 0


if __name__ == "__main__":
    sys.exit(main())
