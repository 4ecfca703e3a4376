#!/usr/bin/env bash
# check over many files: 30 files of 100,000 documents each (the sample's
# documents over and over, numbered anew), checked by `check DIR` on every
# core, against checking them one by one in one process (a batch of 30
# `check FILE` commands, each reading its file on every core as a one-file
# check does, and the same batch on one worker). Prints the wall times and their ratio (goal: at most 0.6x on
# 2 cores), then the same on 2 workers (JX_REPORT_WORKERS=2), and the peak
# memory of `check DIR` against one file's check (goal: at most 2x).
# Sizes: JX_BENCH_FILES (default 30), JX_BENCH_DOCS (default 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
files=${JX_BENCH_FILES:-30}
docs=${JX_BENCH_DOCS:-100000}
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DJX_TESTS=OFF -DJX_HOST=ON >/dev/null
cmake --build build/bench -j "${JX_JOBS:-4}" --target zvenhost jxzven >/dev/null
host=build/bench/zvenhost
work=$(mktemp -d "${TMPDIR:-/tmp}/ZVB-$$-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/month" "$files" "$docs" dist/samples/payments.txt <<'EOF'
import os, re, sys
folder, files, docs, sample = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
os.mkdir(folder)
lines = open(sample, "rb").read().split(b"\r\n")
head, body = lines[0], [l for l in lines[1:] if l and not l.startswith(b"EOF")]
for f in range(files):
    out = [head]
    for i in range(docs):
        line = body[i % len(body)]
        out.append(re.sub(rb"\|NU6:\d{6}\|", b"|NU6:%06d|" % (i % 1000000), line, count=1))
    with open(os.path.join(folder, "day%02d.txt" % (f + 1)), "wb") as o:
        o.write(b"\r\n".join(out) + b"\r\n")
EOF
batch=$work/one-by-one.batch
for f in "$work"/month/day*.txt; do echo "check \"$f\" --registry \"$work/reg\""; done >"$batch"
# wall SECONDS and peak KB of a command, its output dropped.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || [ $? = 5 ]
  tail -n 1 "$work/time"
}
echo "== check of $files files of $docs documents ($(du -sh "$work/month" | cut -f1)), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for workers in "" 2; do
  label=${workers:-every core ($(nproc))}
  read -r many_s many_kb < <(JX_REPORT_WORKERS=$workers measure "$host" check "$work/month" --registry "$work/reg")
  read -r one_s one_kb < <(JX_REPORT_WORKERS=$workers measure "$host" batch "$batch")
  read -r file_s file_kb < <(JX_REPORT_WORKERS=$workers measure "$host" check "$work/month/day01.txt" --registry "$work/reg")
  read -r serial_s serial_kb < <(JX_REPORT_WORKERS=1 measure "$host" batch "$batch")
  echo "workers: $label"
  echo "  check DIR:                 ${many_s} s wall, peak ${many_kb} KB"
  echo "  one by one (batch):        ${one_s} s wall, peak ${one_kb} KB"
  echo "  one file's check:          ${file_s} s wall, peak ${file_kb} KB"
  echo "  one by one on one worker:  ${serial_s} s wall, peak ${serial_kb} KB"
  awk -v a="$many_s" -v b="$one_s" -v s="$serial_s" -v m="$many_kb" -v f="$file_kb" \
    'BEGIN { printf "  wall time %.2fx one by one, %.2fx one by one on one worker (goal <= 0.6x on 2 cores); peak memory %.2fx one file'"'"'s check (goal <= 2x)\n", a / b, a / s, m / f }'
done
