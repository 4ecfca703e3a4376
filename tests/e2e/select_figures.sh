#!/usr/bin/env bash
# The interactive panel's figures on a generated file against check's and
# export's own: every filter's sums (bench_select's conditions), a selection
# by condition within a filter, and the value counts of every field.
#
#   select_figures.sh BENCH_SELECT ZVENHOST MODULE [documents]
#
# check gives the figures its filters can ask for (--type, --number,
# --errors, --group-by); those of the other conditions are the same
# documents' rows of export --csv, added up here.
set -uo pipefail
bench=$1 host=$2 module=$3 docs=${4:-23000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" "$module" "$docs" --all --file "$work/docs.txt" --figures "$work/panel.tsv" >"$work/bench.out" ||
  { echo "bench_select failed"; cat "$work/bench.out"; exit 1; }
mdir=$(dirname "$module")
"$host" export "$work/docs.txt" --csv --module-dir "$mdir" >"$work/all.csv" || { echo "export failed"; exit 1; }
for f in type payer payee creator date; do
  "$host" check "$work/docs.txt" --json --group-by "$f" --module-dir "$mdir" >"$work/group-$f.json"
  [ $? -le 5 ] || { echo "check --group-by $f failed"; exit 1; }
done
check_json() {  # check_json NAME ARGS...: check --json with the filters given
  local name=$1
  shift
  "$host" check "$work/docs.txt" --json --module-dir "$mdir" "$@" >"$work/check-$name.json"
  [ $? -le 5 ] || { echo "check $* failed"; exit 1; }
}
check_json type01 --type 01
check_json number105 --number 105
check_json errors --errors
check_json errors02 --errors --type 02
python3 - "$work" <<'PY'
import csv, json, sys
from decimal import Decimal
work = sys.argv[1]
rows = list(csv.reader(open(f"{work}/all.csv", encoding="utf-8-sig", newline="")))
head = rows[0]
docs = []
for row in rows[1:]:
    r = dict(zip(head, row))
    r["tags"] = row[14:]
    docs.append(r)

def dec(a):
    return Decimal(a) if a else None

def bad(r):
    return bool(r["errors"] or r["parse_error"])

# The same documents as each of bench_select's conditions, said again in
# Python over export's rows.
exprs = {
    "type=01": lambda r: r["type"] == "01",
    "number=105": lambda r: r["number"] == "105",
    "date=01.12..05.12": lambda r: r["date"] != "" and "12-01" <= r["date"][5:] <= "12-05",
    "date=2026-12-03": lambda r: r["date"] == "2026-12-03",
    "amount>=1000": lambda r: dec(r["amount"]) is not None and dec(r["amount"]) >= 1000,
    "amount=100..1000": lambda r: dec(r["amount"]) is not None and 100 <= dec(r["amount"]) <= 1000,
    "payer=K00017": lambda r: r["payer"] == "K00017",
    "payee=R005*": lambda r: r["payee"].startswith("R005"),
    "creator=0101": lambda r: r["creator"] == "0101",
    "errors": bad,
    "text=возврат": lambda r: any("возврат" in t.lower() for t in r["tags"]),
    "type=01 clean amount<5000": lambda r: r["type"] == "01" and not bad(r) and dec(r["amount"]) is not None and dec(r["amount"]) < 5000,
    "!payer=K0*": lambda r: not r["payer"].startswith("K0"),
}

def figures(sel):
    n = unread = 0
    clean = err = Decimal("0.00")
    for r in sel:
        n += 1
        a = dec(r["amount"])
        if a is None:
            unread += 1
            a = Decimal(0)
        if bad(r):
            err += a
        else:
            clean += a
    return [str(n), f"{clean:.2f}", f"{err:.2f}", str(unread)]

def from_check(name):
    t = json.load(open(f"{work}/check-{name}.json"))["totals"]
    return [str(t["documents"]), t["sum_clean"], t["sum_with_errors"], str(t["amounts_not_readable"])]

expected = {}
for cond, f in exprs.items():
    expected[("filter", cond)] = figures([r for r in docs if f(r)])
# Where check has the filter, its figures are the ones to meet.
for cond, name in [("type=01", "type01"), ("number=105", "number105"), ("errors", "errors")]:
    assert expected[("filter", cond)] == from_check(name), (cond, expected[("filter", cond)], from_check(name))
expected[("select", "errors|type=02")] = from_check("errors02")
for field in ["type", "payer", "payee", "creator", "date"]:
    j = json.load(open(f"{work}/group-{field}.json"))
    for g in j["groups"][field]:
        sel = [r for r in docs if r[field] == g["value"]]
        unread = sum(1 for r in sel if not r["amount"])
        expected[("group " + field, g["value"])] = [str(g["documents"]), g["sum_clean"], g["sum_with_errors"], str(unread)]
        if field == "payer" and g["value"] == "K00017":
            expected[("select", "|payer=K00017")] = expected[("group payer", "K00017")]
got = {}
for line in open(f"{work}/panel.tsv", encoding="utf-8"):
    kind, what, *fig = line.rstrip("\n").split("\t")
    got[(kind, what)] = fig
bad_lines = [f"{k}: panel {got.get(k)} expected {v}" for k, v in expected.items() if got.get(k) != v]
bad_lines += [f"{k}: panel {v}, expected nothing" for k, v in got.items() if k not in expected]
if bad_lines:
    print("\n".join(bad_lines))
    sys.exit(1)
print(f"select_figures: {len(expected)} figures of {len(docs)} documents agree with check and export")
PY
