#!/usr/bin/env python3
"""zvenhost check, export and diff end to end, on the shipped sample and on
copies of it changed in known ways. The CSV is read with Python's own csv
module, the sums with Decimal, so nothing here trusts the host's arithmetic.

ZVENHOST     the host command, words split at blanks (default
             $JX_BUILD_DIR/zvenhost)
JX_BUILD_DIR the build directory (default build/linux)
"""
import csv
import decimal
import io
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("JX_BUILD_DIR", os.path.join(ROOT, "build", "linux"))
HOST = shlex.split(os.environ.get("ZVENHOST", os.path.join(BUILD, "zvenhost")))
SAMPLE = os.path.join(ROOT, "dist", "samples", "payments.txt")
ALLBYTES = os.path.join(ROOT, "tests", "data", "e2e", "allbytes.txt")
# Two amount tags on one line, the first not readable: a dictionary and its
# documents, every line ending CR LF.
TWO_AMOUNTS_DICT = [b"[@@]", b"_SDescr0=Head", b"[NU]", b"_InfoType0=DOCNUMBER", b"[SM]", b"_InfoType0=SUM", b"[EE]",
                    b"_SDescr0=End"]
TWO_AMOUNTS_DOCS = [b"ZVEN3:T", b"XAB7|NU1:1|SM6:12 345|SM5:12345|EE:", b"XAB7|NU1:2|SM3:100|EE:"]
D = decimal.Decimal
BAD_SUM = "сумма не является целым числом копеек"


def amount(r):
    """A row's amount; an amount that is not readable is empty and in no sum."""
    return D(r["amount"] or "0")


def sample_lines():
    with open(SAMPLE, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    return lines[:-1] if lines and not lines[-1] else lines


def doc(tags, head=b"NPP1 OP0001"):
    """A document line from (code, value) pairs, values in Windows-1251."""
    r = head
    for code, value in tags:
        r += b"|" + code + str(len(value)).encode() + b":" + value
    return r + b"|EE:"


class Host(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="jxreport")
        self.reg = os.path.join(self.work, "reg")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_host(self, *args, module_dir=None, as_user=(), reg=None):
        cmd = list(as_user) + HOST + list(args) + ["--registry", reg or self.reg]
        if module_dir:
            cmd += ["--module-dir", module_dir]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                           cwd=self.work)
        return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, lines):
        with open(self.path(name), "wb") as f:
            f.write(b"\r\n".join(lines) + b"\r\n")
        return self.path(name)

    def check_json(self, *args, **kw):
        rc, out, err = self.run_host("check", *args, "--json", **kw)
        return rc, json.loads(out.decode("utf-8")), err

    def export_rows(self, *args, encoding="utf-8-sig"):
        out = self.path("export.csv")
        rc, _, err = self.run_host("export", *args, "--csv", "--output", out)
        self.assertEqual(rc, 0, err)
        with open(out, encoding=encoding, newline="") as f:
            rows = list(csv.DictReader(f))
        return rows

    def module_dir(self, name, dictionary):
        """A folder for --module-dir holding dictionary as its zven3.ini."""
        mdir = self.path(name)
        os.mkdir(mdir)
        with open(os.path.join(mdir, "zven3.ini"), "wb") as f:
            f.write(b"\r\n".join(dictionary) + b"\r\n")
        return mdir

    def assert_rows_add_up(self, path, module_dir=None):
        """The exported rows add up to check's two sums: a row with errors
        (or a parse error) in the sum with errors, an empty amount in none."""
        rc, j, err = self.check_json(path, module_dir=module_dir)
        self.assertIn(rc, (0, 5), err)
        t = j["totals"]
        out = self.path("sums.csv")
        rc, _, err = self.run_host("export", path, "--csv", "--output", out, module_dir=module_dir)
        self.assertEqual(rc, 0, err)
        with open(out, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.DictReader(f))
        clean = [r for r in rows if not r["errors"] and not r["parse_error"]]
        self.assertEqual((t["documents"], t["clean"]), (len(rows), len(clean)), path)
        self.assertEqual(D(t["sum_clean"]), sum(amount(r) for r in clean), path)
        self.assertEqual(D(t["sum_with_errors"]), sum(amount(r) for r in rows) - D(t["sum_clean"]), path)
        self.assertEqual(t["amounts_not_readable"], sum(1 for r in rows if not r["amount"]), path)
        return j

    def listing(self, *args):
        rc, out, err = self.run_host("list", *args, "--json")
        self.assertEqual(rc, 0, err)
        return json.loads(out.decode("utf-8"))["items"]


class Check(Host):
    def test_totals_cover_every_document_and_name_what_the_listing_marks(self):
        rc, j, err = self.check_json(SAMPLE)
        self.assertEqual(rc, 5)
        t = j["totals"]
        rows = self.export_rows(SAMPLE)
        self.assertEqual(t["documents"], len(rows))
        all_docs = sum(amount(r) for r in rows)
        self.assertEqual(D(t["sum_clean"]) + D(t["sum_with_errors"]), all_docs)
        # The amounts that are not readable are told apart, never summed as 0.00.
        # An amount tag that cannot be read, or a parse error before any amount
        # tag, leaves a document with none.
        unreadable = [r["number"] for r in rows if not r["amount"]]
        bad = [r["number"] for r in rows if BAD_SUM in r["errors"]]
        self.assertTrue(set(bad) <= set(unreadable))
        self.assertTrue(all(BAD_SUM in r["errors"] or r["parse_error"] for r in rows if not r["amount"]))
        self.assertIn("119", unreadable)  # its parse stops before the amount tag
        self.assertEqual(t["amounts_not_readable"], len(unreadable))
        self.assertEqual(t["documents"], t["clean"] + len(j["documents"]))
        items = self.listing(SAMPLE)
        marked = [i for i, it in enumerate(items) if it["columns"][5] == "!" or "/" in it["columns"][4]]
        self.assertEqual([d["index"] for d in j["documents"]], marked)
        for d in j["documents"]:
            self.assertEqual(d["line"], d["index"] + 2)
            self.assertTrue(d["errors"] or d["parse_error"])
        self.assertEqual(sum(D(b["sum"]) for b in j["by_type"]), D(t["sum_clean"]))
        self.assertEqual(sum(b["documents"] for b in j["by_type"]), t["documents"])

    def test_group_by_payer_adds_up_to_the_totals(self):
        rc, j, _ = self.check_json(SAMPLE, "--group-by", "payer", "--group-by", "date")
        self.assertEqual(rc, 5)
        t = j["totals"]
        for field in ("payer", "date"):
            g = j["groups"][field]
            self.assertEqual(sum(e["documents"] for e in g), t["documents"])
            self.assertEqual(sum(D(e["sum_clean"]) for e in g), D(t["sum_clean"]))
            self.assertEqual(sum(D(e["sum_with_errors"]) for e in g), D(t["sum_with_errors"]))
        rows = self.export_rows(SAMPLE)
        k17 = [r for r in rows if r["payer"] == "K00017" and not r["errors"] and not r["parse_error"]]
        entry = next(e for e in j["groups"]["payer"] if e["value"] == "K00017")
        self.assertEqual(D(entry["sum_clean"]), sum(D(r["amount"]) for r in k17))

    def test_a_payment_of_thirty_million_sums_exactly(self):
        lines = sample_lines()[:3]
        big = doc([(b"NU", b"000901"), (b"DT", b"011226"), (b"VO", b"01"), (b"OC", b"5"), (b"SU", b"3000000000")])
        path = self.write("big.txt", lines + [big, big.replace(b"000901", b"000902")])
        rc, j, err = self.check_json(path)
        self.assertEqual(rc, 0, err)
        rows = self.export_rows(path)
        self.assertEqual([r["amount"] for r in rows], ["1250.00", "34500.75", "30000000.00", "30000000.00"])
        clean = [r for r in rows if not r["errors"] and not r["parse_error"]]
        self.assertEqual(clean, rows)
        self.assertEqual(D(j["totals"]["sum_clean"]), sum(D(r["amount"]) for r in clean))
        # The figure as the report writes it, to the kopeck.
        self.assertEqual(j["totals"]["sum_clean"], "60035750.75")

    def test_the_sample_holds_a_large_amount_and_one_that_cannot_be_read(self):
        rows = {r["number"]: r for r in self.export_rows(SAMPLE)}
        self.assertEqual((rows["123"]["amount"], rows["123"]["errors"]), ("30000000.00", ""))
        rc, j, _ = self.check_json(SAMPLE, "--number", "124")
        self.assertEqual(rc, 5)
        self.assertEqual([d["errors"] for d in j["documents"]], [["SU - сумма не является целым числом копеек"]])
        self.assertIsNone(j["documents"][0]["amount"])
        rc, out, err = self.run_host("check", SAMPLE, "--number", "124")
        self.assertEqual(rc, 5, err)
        self.assertIn(b"number 124, type 01, amount not readable", out)
        self.assertIn(b"amounts not readable, so in no sum: 1", out)

    def test_an_amount_not_readable_is_in_no_sum_whatever_other_amount_the_line_holds(self):
        mdir = self.module_dir("two", TWO_AMOUNTS_DICT)
        path = self.write("docs.txt", TWO_AMOUNTS_DOCS)
        rc, j, err = self.check_json(path, "--group-by", "type", "--group-by", "date", module_dir=mdir)
        self.assertEqual(rc, 5, err)
        t = j["totals"]
        self.assertEqual((t["sum_clean"], t["sum_with_errors"], t["amounts_not_readable"]), ("1.00", "0.00", 1))
        self.assertEqual([(b["sum"], b["sum_with_errors"]) for b in j["by_type"]], [("1.00", "0.00")])
        for field in ("type", "date"):
            self.assertEqual([(g["sum_clean"], g["sum_with_errors"]) for g in j["groups"][field]], [("1.00", "0.00")])
        self.assertEqual([d["amount"] for d in j["documents"]], [None])
        rc, out, err = self.run_host("check", path, module_dir=mdir)
        self.assertIn(b"sum of documents with errors: 0.00\n", out)
        self.assertIn(b"line 2 (index 0): number 1, type , amount not readable", out)
        rc, out, err = self.run_host("export", path, "--json", module_dir=mdir)
        self.assertEqual(rc, 0, err)
        self.assertEqual([r["amount"] for r in json.loads(out.decode("utf-8"))], [None, "1.00"])
        self.assertEqual([r["amount"] for r in self.export_rows(path, "--module-dir", mdir)], ["", "1.00"])
        self.assert_rows_add_up(path, mdir)
        # The readable tag first, or a dictionary with two amount tags: the
        # same.
        two = self.module_dir("two_tags", TWO_AMOUNTS_DICT + [b"[AM]", b"_InfoType0=SUM"])
        other = self.write("other.txt", [TWO_AMOUNTS_DOCS[0], b"XAB7|NU1:1|SM5:12345|SM6:12 345|EE:",
                                         b"XAB7|NU1:3|AM4:1 00|SM3:500|EE:", TWO_AMOUNTS_DOCS[2]])
        for d in (mdir, two):
            rc, j, err = self.check_json(other, module_dir=d)
            self.assertEqual(rc, 5, err)
            self.assertEqual(j["totals"]["sum_with_errors"], "0.00" if d == two else "5.00")
            self.assertEqual(j["totals"]["amounts_not_readable"], 2 if d == two else 1)
            self.assert_rows_add_up(other, d)

    def test_exported_rows_add_up_to_the_two_sums_on_every_test_file(self):
        lines = sample_lines()
        two = doc([(b"NU", b"000902"), (b"DT", b"011226"), (b"VO", b"01"), (b"OC", b"5"), (b"SU", b"12 345"),
                   (b"SU", b"12345")])
        mixed = self.write("mixed.txt", lines[:4] + [two, lines[1]] + lines[4:])
        for path in (SAMPLE, ALLBYTES, mixed):
            self.assert_rows_add_up(path)
        rc, j, _ = self.check_json(mixed, "--number", "902")
        self.assertEqual((j["totals"]["sum_with_errors"], j["totals"]["amounts_not_readable"]), ("0.00", 1))

    def test_duplicates_are_warnings_naming_both_lines(self):
        lines = sample_lines()
        path = self.write("dup.txt", lines[:3] + [lines[1]] + lines[3:])
        rc, j, _ = self.check_json(path)
        self.assertEqual(rc, 5)
        self.assertIn("lines 2 and 4 hold the same document", "\n".join(j["warnings"]))

    def test_a_filter_that_matches_nothing_is_an_empty_report(self):
        rc, j, _ = self.check_json(SAMPLE, "--type", "77")
        self.assertEqual(rc, 0)
        self.assertEqual(j["totals"]["documents"], 0)
        self.assertEqual(j["documents"], [])
        self.assertEqual(j["note"], "no document matches --type 77")
        rc, out, _ = self.run_host("check", SAMPLE, "--type", "77")
        self.assertEqual(rc, 0)
        self.assertIn(b"no document matches --type 77", out)

    def test_filters_shared_by_list_check_and_export(self):
        rc, j, _ = self.check_json(SAMPLE, "--errors")
        self.assertEqual(rc, 5)
        self.assertEqual(j["totals"]["clean"], 0)
        errs = self.export_rows(SAMPLE, "--errors")
        self.assertEqual(len(errs), j["totals"]["documents"])
        self.assertEqual(len(self.listing(SAMPLE, "--errors")), len(errs))
        rc, j, err = self.check_json(SAMPLE, "--type", "02")
        self.assertEqual(rc, 5, err)
        self.assertEqual({d["type"] for d in j["documents"]}, {"02"})
        self.assertEqual([b["type"] for b in j["by_type"]], ["02"])
        rows = self.export_rows(SAMPLE, "--number", "000101")
        self.assertEqual([r["number"] for r in rows], ["101"])
        self.assertEqual(len(self.listing(SAMPLE, "--number", "101")), 1)

    def test_warnings_on_the_dictionary_and_the_file(self):
        mdir = os.path.join(self.work, "module")
        os.mkdir(mdir)
        for name in os.listdir(os.path.join(ROOT, "dist")):
            if name.endswith(".lng") or name.endswith(".hlf"):
                shutil.copy(os.path.join(ROOT, "dist", name), mdir)
        rc, j, _ = self.check_json(SAMPLE, module_dir=mdir)
        self.assertEqual(rc, 5)
        self.assertIn("missing beside the module", "\n".join(j["warnings"]))
        self.assertEqual(j["totals"]["clean"], 0)
        lines = sample_lines()
        utf8 = lines[1].decode("cp1251").encode("utf-8")
        path = self.write("utf8.txt", [lines[0], utf8, lines[2] + b"\x1b[31m"])
        rc, j, err = self.check_json(path)
        self.assertEqual(rc, 5, err)
        w = "\n".join(j["warnings"])
        self.assertIn("look like UTF-8", w)
        self.assertIn("control characters inside 1 document(s): line 3", w)

    def test_text_report_shows_control_characters_escaped(self):
        lines = sample_lines()
        path = self.write("esc.txt", [lines[0], doc([(b"VO", b"0\x1b[31m")])])
        rc, out, _ = self.run_host("check", path)
        self.assertEqual(rc, 5)
        self.assertNotIn(b"\x1b", out)
        self.assertIn(b"\\x1b", out)


class Export(Host):
    def test_one_row_per_document_line_in_file_order(self):
        rows = self.export_rows(SAMPLE)
        items = self.listing(SAMPLE)
        self.assertEqual(len(rows), len(items))
        self.assertEqual([int(r["index"]) for r in rows], list(range(len(rows))))
        self.assertEqual([int(r["line"]) for r in rows], [i + 2 for i in range(len(rows))])
        head = rows[0].keys()
        fixed = ["index", "line", "signature", "number", "type", "subtype", "date", "amount", "creator",
                 "payer", "payee", "tags", "errors", "parse_error"]
        self.assertEqual(list(head)[:14], fixed)
        self.assertTrue(any(h.startswith("NU ") for h in head))
        for r, it in zip(rows, items):
            self.assertEqual(r["payer"], it["columns"][2])
            if r["amount"]:
                self.assertEqual(r["amount"], it["columns"][0].strip())
            else:
                self.assertTrue(BAD_SUM in r["errors"] or r["parse_error"], r)
                self.assertEqual(it["columns"][0].strip(), "?")
        rc, j, err = self.check_json(SAMPLE)
        self.assertEqual(rc, 5, err)
        clean = [r for r in rows if not r["errors"] and not r["parse_error"]]
        self.assertEqual(sum(D(r["amount"]) for r in clean), D(j["totals"]["sum_clean"]))

    def test_encodings(self):
        rows8 = self.export_rows(SAMPLE, "--encoding", "utf-8", encoding="utf-8")
        rows1251 = self.export_rows(SAMPLE, "--encoding", "cp1251", encoding="cp1251")
        self.assertEqual(rows8, rows1251)
        with open(self.path("export.csv"), "rb") as f:
            self.assertFalse(f.read(3) == b"\xef\xbb\xbf")
        self.export_rows(SAMPLE)
        with open(self.path("export.csv"), "rb") as f:
            self.assertEqual(f.read(3), b"\xef\xbb\xbf")
        self.assertTrue(any("Ромашка" in v for r in rows8 for v in r.values()))

    def test_json_holds_the_same_records(self):
        rc, out, err = self.run_host("export", SAMPLE, "--json")
        self.assertEqual(rc, 0, err)
        records = json.loads(out.decode("utf-8"))
        rows = self.export_rows(SAMPLE)
        self.assertEqual(len(records), len(rows))
        self.assertEqual([r["amount"] or "" for r in records], [r["amount"] for r in rows])

    def test_an_output_that_cannot_be_written(self):
        target = os.path.join(self.work, "no-such-folder", "out.csv")
        rc, _, err = self.run_host("export", SAMPLE, "--csv", "--output", target)
        self.assertEqual(rc, 3)
        self.assertIn("cannot write", err)
        # A good run replaces the old file whole and leaves nothing beside it.
        out = self.path("out.csv")
        with open(out, "w") as f:
            f.write("old")
        rc, _, err = self.run_host("export", SAMPLE, "--csv", "--output", out)
        self.assertEqual(rc, 0, err)
        with open(out, "rb") as f:
            self.assertTrue(f.read().startswith(b"\xef\xbb\xbfindex,line,"))
        self.assertEqual(sorted(os.listdir(self.work)), sorted(["out.csv", "reg"] if os.path.exists(self.reg)
                                                             else ["out.csv"]))

    def test_an_output_in_a_read_only_folder(self):
        """An export into a read-only folder is refused and leaves nothing.
        Root writes into any folder, so as root (how CI runs) the host runs as
        the ordinary user nobody through setpriv, or the case is skipped."""
        as_user = ()
        os.chmod(self.work, 0o755)
        ro = os.path.join(self.work, "ro")
        os.mkdir(ro)
        os.chmod(ro, 0o555)
        if os.access(ro, os.W_OK):
            if os.geteuid() != 0 or not shutil.which("setpriv"):
                self.skipTest("this user may write into a read-only folder, and setpriv cannot run the host as "
                              "another")
            as_user = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--")
        # The same run into a folder the user may write to succeeds, so the
        # refusal below is the read-only folder's.
        rw = os.path.join(self.work, "rw")
        os.mkdir(rw)
        os.chmod(rw, 0o777)
        reg = os.path.join(rw, "reg")
        rc, _, err = self.run_host("export", SAMPLE, "--csv", "--output", os.path.join(rw, "out.csv"),
                                   as_user=as_user, reg=reg)
        if rc != 0 and as_user:
            self.skipTest("the host does not run as the user nobody here (exit code %d): %s" % (rc, err.strip()))
        self.assertEqual(rc, 0, err)
        rc, _, err = self.run_host("export", SAMPLE, "--csv", "--output", os.path.join(ro, "out.csv"),
                                   as_user=as_user, reg=reg)
        self.assertEqual(rc, 3, err)
        self.assertIn("cannot write", err)
        self.assertEqual(os.listdir(ro), [])


class Diff(Host):
    def test_one_removed_one_added_one_amount_changed(self):
        lines = sample_lines()
        new = list(lines)
        removed = new.pop(3)  # line 4 of the old file
        changed_at = 5
        old_line = new[changed_at]
        new[changed_at] = old_line.replace(b"|SU6:125000|", b"|SU6:125001|") if b"|SU6:125000|" in old_line else None
        if new[changed_at] is None:
            start = old_line.index(b"|SU")
            colon = old_line.index(b":", start)
            bar = old_line.index(b"|", colon)
            value = old_line[colon + 1:bar]
            bumped = str(int(value) + 1).encode()
            new[changed_at] = old_line[:start] + b"|SU" + str(len(bumped)).encode() + b":" + bumped + old_line[bar:]
        added = doc([(b"NU", b"000999"), (b"DT", b"151226"), (b"VO", b"01"), (b"OC", b"5"), (b"SU", b"4200")])
        eof = next(i for i, l in enumerate(new) if l.startswith(b"EOF"))
        new.insert(eof, added)
        path = self.write("new.txt", new)
        rc, out, err = self.run_host("diff", SAMPLE, path, "--json")
        self.assertEqual(rc, 7, err)
        j = json.loads(out.decode("utf-8"))
        self.assertEqual(len(j["removed"]), 1)
        self.assertEqual(j["removed"][0]["line_old"], 4)
        self.assertEqual(len(j["added"]), 1)
        self.assertEqual(j["added"][0]["number"], 999)
        self.assertEqual(j["added"][0]["line_new"], eof + 1)
        self.assertEqual(len(j["changed"]), 1)
        c = j["changed"][0]
        self.assertEqual(c["line_new"], changed_at + 1)
        self.assertEqual(c["line_old"], changed_at + 2)
        self.assertEqual(D(c["amount_new"]) - D(c["amount_old"]), D("0.01"))
        self.assertEqual([t["code"] for t in c["tags"]], ["SU"])
        t = j["totals"]
        old_rows = self.export_rows(SAMPLE)
        new_rows = self.export_rows(path)

        def sums(rows):
            clean = sum(amount(r) for r in rows if not r["errors"] and not r["parse_error"])
            return len(rows), clean, sum(amount(r) for r in rows) - clean

        for side, rows in (("old", old_rows), ("new", new_rows)):
            n, clean, bad = sums(rows)
            self.assertEqual(t[side]["documents"], n)
            self.assertEqual(D(t[side]["sum_clean"]), clean)
            self.assertEqual(D(t[side]["sum_with_errors"]), bad)
        self.assertEqual(D(t["difference"]["sum_clean"]), D(t["new"]["sum_clean"]) - D(t["old"]["sum_clean"]))
        self.assertEqual(t["difference"]["documents"], 0)

    def test_an_amount_not_readable_is_in_no_difference(self):
        mdir = self.module_dir("two", TWO_AMOUNTS_DICT)
        old = self.write("old.txt", TWO_AMOUNTS_DOCS)
        new = self.write("new.txt", [l.replace(b"SM5:12345", b"SM5:99999") for l in TWO_AMOUNTS_DOCS])
        rc, out, err = self.run_host("diff", old, new, "--json", module_dir=mdir)
        self.assertEqual(rc, 7, err)
        j = json.loads(out.decode("utf-8"))
        self.assertEqual([(c["amount_old"], c["amount_new"]) for c in j["changed"]], [(None, None)])
        for side in ("old", "new"):
            self.assertEqual((j["totals"][side]["sum_clean"], j["totals"][side]["sum_with_errors"]), ("1.00", "0.00"))
        self.assertEqual(j["totals"]["difference"]["sum_with_errors"], "0.00")
        rc, out, err = self.run_host("diff", old, new, module_dir=mdir)
        self.assertIn(b"amount not readable -> not readable\n  SM: \"12345\" -> \"99999\"\n", out)

    def test_same_files_do_not_differ_and_filters_apply_to_both(self):
        rc, out, _ = self.run_host("diff", SAMPLE, SAMPLE)
        self.assertEqual(rc, 0)
        self.assertIn(b"the files hold the same documents", out)
        lines = sample_lines()
        path = self.write("new.txt", lines[:3] + lines[4:])
        rc, _, err = self.run_host("diff", SAMPLE, path, "--type", "09")
        self.assertEqual(rc, 0, err)
        rc, _, err = self.run_host("diff", SAMPLE, path)
        self.assertEqual(rc, 7, err)
        # A filter that matches nothing is noted, in JSON as check notes it.
        rc, out, err = self.run_host("diff", SAMPLE, path, "--type", "99", "--json")
        self.assertEqual(rc, 0, err)
        self.assertEqual(json.loads(out.decode("utf-8"))["note"], "no document matches --type 99")
        rc, out, err = self.run_host("diff", SAMPLE, path, "--type", "09", "--json")
        self.assertIsNone(json.loads(out.decode("utf-8"))["note"])

    def test_tags_that_only_changed_places_are_no_change(self):
        lines = sample_lines()
        first = lines[1].split(b"|")
        moved = b"|".join([first[0]] + list(reversed(first[1:-1])) + [first[-1]])
        self.assertNotEqual(moved, lines[1])
        path = self.write("moved.txt", [lines[0], moved] + lines[2:])
        rc, out, err = self.run_host("diff", SAMPLE, path)
        self.assertEqual(rc, 0, err)
        self.assertIn(b"added 0, removed 0, changed 0\n", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
