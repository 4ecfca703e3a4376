#!/usr/bin/env python3
"""zvenhost check and export over many files and folders end to end: a folder
of generated daily files adds up to the files' own checks, the run on many
workers gives the bytes of the run on one, and the HTML page, opened in
headless Chromium, shows its totals and charts and every hostile value as
text. Sums are added with Decimal here, never trusted from the host.

Environment as for report_test.py (ZVENHOST, JX_BUILD_DIR); CHROMIUM names
the browser (default: chromium on PATH).
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_test import D, HOST, Host, sample_lines  # noqa: E402

CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")


class Many(Host):
    def days(self, count=6):
        """A folder of daily files cut from the sample, a note and a folder
        beside them; the names of the daily files in name order."""
        lines = sample_lines()
        head, docs = lines[0], lines[1:]
        folder = self.path("month")
        os.mkdir(folder)
        names = []
        for k in range(count):
            name = "day%02d.txt" % (count - k)  # written out of name order
            start = (7 * k) % len(docs)
            part = (docs + docs)[start:start + 12 + 3 * k]
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"\r\n".join([head] + part) + b"\r\n")
            names.append(name)
        with open(os.path.join(folder, "notes.txt"), "wb") as f:
            f.write(b"the month's notes\r\n")
        os.mkdir(os.path.join(folder, "old"))
        return folder, sorted(names)

    def run_env(self, env, *args):
        cmd = HOST + list(args) + ["--registry", self.reg]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                           cwd=self.work, env=dict(os.environ, **env))
        return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")

    def test_a_folder_adds_up_to_its_files_own_checks(self):
        folder, names = self.days()
        rc, j, err = self.check_json(folder, "--group-by", "payer", "--group-by", "date")
        self.assertEqual(rc, 5, err)
        self.assertEqual([f["file"] for f in j["files"]], names)
        self.assertEqual(sorted(s["file"] for s in j["skipped"]), ["notes.txt", "old"])
        self.assertEqual(j["not_read"], [])
        keys = ("documents", "clean", "with_parse_error", "with_tag_errors", "amounts_not_readable")
        total = {k: 0 for k in keys}
        sums = {"sum_clean": D(0), "sum_with_errors": D(0)}
        groups = {}
        for name, report in zip(names, j["files"]):
            rc1, one, err = self.check_json(os.path.join(folder, name), "--group-by", "payer", "--group-by", "date")
            self.assertIn(rc1, (0, 5), err)
            # Each file's part is its own check, in the one-file schema.
            self.assertEqual(report, one, name)
            for k in keys:
                total[k] += one["totals"][k]
            for k in sums:
                sums[k] += D(one["totals"][k])
            for field, rows in one["groups"].items():
                for r in rows:
                    g = groups.setdefault((field, r["value"]), [0, D(0), D(0)])
                    g[0] += r["documents"]
                    g[1] += D(r["sum_clean"])
                    g[2] += D(r["sum_with_errors"])
        t = j["totals"]
        self.assertEqual({k: t[k] for k in keys}, total)
        self.assertEqual({k: D(t[k]) for k in sums}, sums)
        self.assertEqual((t["files"], t["files_not_read"], t["files_skipped"]), (len(names), 0, 2))
        got = {(field, r["value"]): [r["documents"], D(r["sum_clean"]), D(r["sum_with_errors"])]
               for field, rows in j["groups"].items() for r in rows}
        self.assertEqual(got, groups)
        # The text report: a row per file and the totals over all.
        rc, out, err = self.run_host("check", folder)
        self.assertEqual(rc, 5, err)
        text = out.decode("utf-8")
        self.assertIn("files: %d checked, 0 not read, 2 skipped\n" % len(names), text)
        for name in names:
            self.assertIn("\n  %s: " % name, text)
        self.assertIn("\nsum of clean documents: %s\n" % t["sum_clean"], text.split("all files:")[1])

    def test_export_of_a_folder_is_every_document_of_every_file(self):
        folder, names = self.days(4)
        # A file with a tag code the others lack: its column comes last.
        lines = sample_lines()
        extra = lines[1].replace(b"|EE:", b"|QQ2:zz|EE:")
        with open(os.path.join(folder, "day00.txt"), "wb") as f:
            f.write(b"\r\n".join([lines[0], extra]) + b"\r\n")
        names = ["day00.txt"] + names
        out = self.path("month.csv")
        rc, _, err = self.run_host("export", folder, "--csv", "--output", out)
        self.assertEqual(rc, 0, err)
        self.assertIn("notes.txt: skipped", err)
        with open(out, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        head, body = rows[0], rows[1:]
        self.assertEqual(head[:3], ["file", "index", "line"])
        want = []
        for name in names:
            with open(os.path.join(self.path("month"), name), "rb") as f:
                count = len(f.read().split(b"\r\n")) - 2
            want += [name] * count
        self.assertEqual([r[0] for r in body], want)
        # The tag columns: the union of the files' own codes, in the order
        # first seen (a column is a code's; its title is the first seen).
        union = []
        for name in names:
            one = list(self.export_rows(os.path.join(folder, name))[0].keys())
            self.assertEqual(head[1:15], one[:14])
            union += [c.split(" ")[0] for c in one[14:] if c.split(" ")[0] not in union]
        codes = [c.split(" ")[0] for c in head[15:]]
        self.assertEqual(codes, union)
        self.assertEqual(body[0][15 + codes.index("QQ")], "zz")

    def test_many_workers_give_the_bytes_of_one(self):
        folder, _ = self.days(8)
        for args in (["check", folder], ["check", folder, "--json", "--group-by", "payee"]):
            runs = [self.run_env({"JX_REPORT_WORKERS": w, "JX_REPORT_PIECE": "700"}, *args) for w in ("1", "3", "8")]
            self.assertEqual(runs[0][0], 5, runs[0][2])
            for r in runs[1:]:
                self.assertEqual(r[:2], runs[0][:2], args)

    def test_esc_on_the_terminal_cancels_with_6(self):
        if not shutil.which("tmux"):
            self.skipTest("tmux is not installed (bash scripts/deps.sh installs it)")
        folder, _ = self.days(4)
        out = self.path("month.txt")
        for workers in ("1", "4"):
            rc_file = self.path("rc" + workers)
            # The Esc is pressed before the run starts: it waits in the
            # terminal's input, where the run looks first.
            cmd = "sleep 1; JX_REPORT_WORKERS=%s %s check %s --output %s --registry %s; echo $? >%s; sleep 5" % (
                workers, " ".join(HOST), folder, out, self.reg, rc_file)
            session = "zvm%d%s" % (os.getpid(), workers)
            subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "100", "-y", "30", cmd], check=True)
            try:
                subprocess.run(["tmux", "send-keys", "-t", session, "Escape"], check=True)
                for _ in range(100):
                    if os.path.exists(rc_file) and os.path.getsize(rc_file) > 0:
                        break
                    subprocess.run(["sleep", "0.1"])
                with open(rc_file) as f:
                    self.assertEqual(f.read().strip(), "6", workers)
                self.assertFalse(os.path.exists(out), workers)
            finally:
                subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)

    def link(self, path):
        other = path + ".link"
        os.link(path, other)
        return other

    def test_bad_inputs(self):
        folder, names = self.days(2)
        clean = self.write("clean.txt", sample_lines()[:2])
        empty = self.path("empty")
        os.mkdir(empty)
        one = os.path.join(folder, names[0])
        cases = [
            # args, exit code, what the report or the error stream says
            ([empty], 3, "holds no documents file"),
            ([one, one], 5, "is named more than once; it is read once"),
            ([clean, self.path("missing.txt")], 3, "missing.txt: not read: "),
            ([clean, clean], 0, "files: 1 checked, 0 not read, 0 skipped"),
            # The same file by another name: a hard link.
            ([clean, self.link(clean)], 0, "is named more than once; it is read once"),
        ]
        for args, code, says in cases:
            rc, out, err = self.run_host("check", *args)
            self.assertEqual(rc, code, (args, err))
            self.assertIn(says, out.decode("utf-8") + err, args)
        rc, j, err = self.check_json(one, one)
        self.assertEqual(len(j["files"]), 1)
        self.assertEqual(len(j["warnings"]), 1)
        # An output or a page that is one of the files read, also one found
        # in a folder, is refused before anything is written.
        with open(one, "rb") as f:
            before = f.read()
        for args in (["check", folder, "--output", one], ["check", clean, folder, "--html", one],
                     ["export", folder, "--csv", "--output", one]):
            rc, _, err = self.run_host(*args)
            self.assertEqual(rc, 2, (args, err))
            self.assertIn("is the same file as the input", err)
            with open(one, "rb") as f:
                self.assertEqual(f.read(), before, args)

    def test_html_page_in_a_browser(self):
        if not CHROMIUM:
            self.skipTest("chromium is not installed (bash scripts/deps.sh test installs it)")
        folder, names = self.days(3)
        # Hostile values: a type and a file name holding markup and quotes.
        lines = sample_lines()
        bad = lines[1].replace(b"|VO2:01|", b"|VO25:<script>alert(1)</script>|").replace(b"|NU6:000101|",
                                                                                        b"|NU6:000901|")
        odd = lines[2].replace(b"|VO2:01|", b'|VO5:a"&b<|')
        hostile = 'x<script>&"y.txt'
        with open(os.path.join(folder, hostile), "wb") as f:
            f.write(b"\r\n".join([lines[0], bad, odd]) + b"\r\n")
        page = self.path("month.html")
        rc, _, err = self.run_host("check", folder, "--html", page)
        self.assertEqual(rc, 5, err)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertNotIn("<script", html)
        self.assertNotIn("http://", html.replace('xmlns="http://www.w3.org/2000/svg"', ""))
        shot = self.path("shot.png")
        browser = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--user-data-dir=" + self.path("chromium"), "--window-size=1280,800"]
        p = subprocess.run(browser + ["--screenshot=" + shot, "file://" + page], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120)
        self.assertTrue(os.path.isfile(shot), p.stderr.decode("utf-8", "replace")[-2000:])
        with open(shot, "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertGreater(len(png), 20000)  # a drawn page, not a blank one
        p = subprocess.run(browser + ["--dump-dom", "file://" + page], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120)
        dom = p.stdout.decode("utf-8")
        rc, j, err = self.check_json(folder)
        t = j["totals"]
        self.assertIn(">%s<" % t["sum_clean"], dom)
        self.assertIn(">%s<" % t["sum_with_errors"], dom)
        self.assertIn("<svg", dom)
        self.assertIn("<rect", dom)
        # The hostile values are text in the page the browser built.
        self.assertNotIn("<script", dom)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", dom)
        self.assertIn("x&lt;script&gt;&amp;\"y.txt", dom)
        self.assertIn("a\"&amp;b&lt;", dom)
        # In the language of --lang.
        rc, _, err = self.run_host("check", folder, "--html", page, "--lang", "ru")
        with open(page, encoding="utf-8") as f:
            self.assertIn("Сумма документов без ошибок", f.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
