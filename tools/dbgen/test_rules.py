#!/usr/bin/python3
"""Each table rule of the check catches the fault it is there for.

Copies the committed tables to a scratch folder, breaks one cell per case and expects
the check to name the fault; the untouched copy must pass."""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folder clean when ctest runs us
sys.path.insert(0, HERE)
import rules  # noqa: E402

SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", "data", "Database"))

# file, (column, value) that picks the row, column to change, new value, expected message
CASES = [
    ("EN_VX410_FUNCODE", (2, "00.03"), 5, "0", "scale must be a non-zero"),
    ("EN_VX410_FUNCODE", (2, "00.03"), 9, "700.00", "limit out of range"),
    ("EN_VX410_FUNCODE", (2, "00.04"), 8, "P00.99", "reference P00.99 to no parameter"),
    ("EN_VX410_FUNCODE", (2, "00.04"), 8, "Q00.05", "limit invalid"),
    ("EN_VX410_FUNCODE", (2, "00.03"), 4, "700.00", "default above the maximum"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 11, "0:Forward\nReverse", "has no value"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 4, "5", "default 5 is no option"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 2, "01.09", "not in group 0"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 2, "0009", "code without point"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 6, "3", "attribute out of range"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 7, "4", "display type out of range"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 3, "", "name empty"),
    ("EN_VX410_FUNCODE", (2, "00.09"), 11, "", "options empty"),
    ("EN_VX410_FUNCODE", (2, "00.10"), 1, "9", "serial address 9 also used"),
    ("EN_VX410_FUNCODE", (1, "P01"), 1, "P3G", "group number invalid"),
    ("EN_VX410_FUNCODE", (1, "P01"), 1, "X01", "group code without P"),
    ("EN_VX410_FUNCODE", (2, "08.19"), 8, "-500.00", "limit out of range"),
    ("EN_VX410_STATUS", (0, "d0.00"), 1, "0", "Ethernet address is 0"),
    ("EN_VX410_STATUS", (0, "d0.01"), 2, "12544", "serial address 12544 also used"),
    ("EN_VX410_STATUS", (0, "d0.01"), 2, "12600", "has gaps in its addresses"),
    ("EN_VX410_STATUS", (0, "d0.01"), 6, "38", "refresh class digits"),
    ("EN_VX410_STATUS", (0, "d0.01"), 4, "", "unit empty"),
    ("EN_VX410_STATUS", (0, "d0.01"), 5, "0", "scale 0"),
    ("EN_VX410_ALARM", (1, "OC2"), 4, "", "remedy empty"),
    ("EN_VX410_ALARM", (1, "OC2"), 3, "Deceleration time too short (P31.02).", "P31.02 names no parameter"),
    ("EN_VX410_COMSIGNAL", (0, "3"), 12, "P02.03 P02.77*2", "P02.77*2 is no parameter"),
    ("EN_VX410_COMSIGNAL", (0, "3"), 12, "02.03", "malformed"),
    ("EN_VX410_COMSIGNAL", (0, "6"), 12, "ten", "not a number"),
    ("EN_VX410_COMSIGNAL", (0, "3"), 9, "P40.00", "is no parameter"),
    ("EN_VX410_COMSIGNAL", (0, "3"), 5, "amperes.", "unit longer than 7"),
    ("EN_VX410_COMSIGNAL", (0, "3"), 14, "", "check text empty"),
    ("EN_VX410_COMSIGNAL", (0, "20"), 4, "7", "bits 0..15"),
    ("MACHINE_LIST", (0, "VX410"), 6, "2047", "password parameter does not exist"),
    ("MACHINE_LIST", (0, "VX410"), 11, "30", "fault-record parameter"),
    ("MACHINE_LIST", (0, "VX410"), 5, "27", "hidden group 27 does not exist"),
    ("MACHINE_LIST", (0, "VX7100"), 12, "12", "fault word 11 missing"),
    ("CN_VX410_FUNCODE", (2, "00.03"), 9, "550.00", "English and Chinese tables differ"),
    ("EN_VX410_ALARM", (1, "OC2"), 0, "1", "fault code repeated"),
    ("EN_VX410_ALARM", (1, "OC2"), 0, "77", "options of the current-fault parameter differ"),
]


def load(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def save(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\r\n").writerows(rows)


class TableRules(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.dir = os.path.join(self.tmp, "Database")
        shutil.copytree(SOURCE, self.dir, ignore=shutil.ignore_patterns("*.md"))
        # a few models of every kind keep the runs short
        keep = {"VX410", "VX7100", "eVARG", "VX12", "VX620DCDC"}
        rows = [r for r in load(os.path.join(self.dir, "MACHINE_LIST.csv")) if r[0] in keep]
        save(os.path.join(self.dir, "MACHINE_LIST.csv"), rows)
        for n in os.listdir(self.dir):
            if n != "MACHINE_LIST.csv" and n.split("_")[1] not in keep:
                os.remove(os.path.join(self.dir, n))
        lang = os.path.join(SOURCE, "..", "Language")
        if os.path.isdir(lang):
            shutil.copytree(lang, os.path.join(self.tmp, "Language"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_committed_tables_pass(self):
        self.assertEqual(rules.check_folder(self.dir), [])

    def test_each_broken_cell_is_named(self):
        for name, (mcol, mval), col, value, expected in CASES:
            with self.subTest(table=name, row=mval, col=col, value=value):
                path = os.path.join(self.dir, name + ".csv")
                rows = load(path)
                hits = [r for r in rows if r[mcol] == mval]
                self.assertTrue(hits, "no row with %r" % mval)
                original = hits[0][col]
                hits[0][col] = value
                save(path, rows)
                try:
                    errors = rules.check_folder(self.dir)
                finally:
                    hits[0][col] = original
                    save(path, rows)
                self.assertTrue(any(expected in e for e in errors), "%r not in %r" % (expected, errors[:5]))

    def test_missing_table_and_wrong_width(self):
        os.remove(os.path.join(self.dir, "CN_VX12_ALARM.csv"))
        path = os.path.join(self.dir, "EN_VX12_STATUS.csv")
        rows = load(path)
        rows[0].append("x")
        save(path, rows)
        errors = rules.check_folder(self.dir)
        self.assertTrue(any("10 columns instead of 9" in e for e in errors), errors[:5])
        rows[0].pop()
        save(path, rows)
        errors = rules.check_folder(self.dir)
        self.assertIn("CN_VX12_ALARM.csv missing", errors)

    def test_byte_order_mark(self):
        path = os.path.join(self.dir, "EN_VX12_STATUS.csv")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8-sig", newline="") as f:
            f.write(text)
        errors = rules.check_folder(self.dir)
        self.assertTrue(any("byte-order mark" in e for e in errors), errors[:5])

    def test_generator_comparison(self):
        shutil.rmtree(self.dir)
        shutil.copytree(SOURCE, self.dir, ignore=shutil.ignore_patterns("*.md"))
        script = os.path.join(HERE, "dbgen.py")
        run = lambda: subprocess.run([sys.executable, script, "--check", self.dir], capture_output=True, text=True)
        self.assertEqual(run().returncode, 0)
        path = os.path.join(self.dir, "CN_eVARG_ALARM.csv")
        rows = load(path)
        rows[1][3] = rows[1][3] + "。"
        save(path, rows)
        result = run()
        self.assertEqual(result.returncode, 1)
        self.assertIn("CN_eVARG_ALARM.csv: differs from the generator's output", result.stderr)


if __name__ == "__main__":
    unittest.main()
