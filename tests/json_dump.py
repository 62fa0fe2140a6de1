#!/usr/bin/env python3
"""Prints a quill JSON export as lines the tests compare: the header, then for each section
its totals, the sum of its day counts and undated files, its days, and its callers, one a
line."""
import json
import sys

doc = json.load(open(sys.argv[1], encoding="utf-8"))
out = [f"{doc['board']}|{doc['period']['from']}|{doc['period']['to']}|{doc['rankedBy']}"]
for s in doc["sections"]:
    days = sum(d["files"] for d in s["days"]) + s["undatedFiles"]
    ordered = all(a["date"] < b["date"] for a, b in zip(s["days"], s["days"][1:]))
    out.append(f"{s['pass']}|{s['files']}|{s['bytes']}|{s['users']}|{s['firstDate']}|"
               f"{s['lastDate']}|days {days}|ordered {ordered}|"
               + " ".join(f"{d['date']}:{d['files']}" for d in s["days"]))
    for c in s["callers"]:
        out.append(f"{c['name']}|{c['files']}|{c['bytes']}|{c['bulletin']}")
sys.stdout.write("\n".join(out) + "\n")
