#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""Prints the comparison table from the files that compare.sh collected.

Each round N left ours-N-BENCH.json (Google Benchmark), allegro-N.tsv and pillow-N.tsv in the folder
given. A ratio is ours / the reference within one round, never across rounds: on a machine
shared with other jobs a round's noise touches both sides alike. Each row shows its best round,
the one with the lowest ratio, and its figures; lower is better, and a row passes when the ratio
is at most its target.
  compare.py FOLDER
"""
import glob
import json
import os
import re
import sys

# Operation, our benchmark, the reference ("allegro:NAME", "pillow:NAME", "best:NAME" for the
# faster peer, "floor:NAME" for one of our floor benchmarks), the target ratio.
ROWS = [
    ("LoadPcx photo, memory screen", "LoadPcx/photo/memory", "pillow:LoadPcx/photo", 0.5),
    ("LoadPcx photo, VESA screen", "LoadPcx/photo/vesa", "pillow:LoadPcx/photo", 0.6),
    ("LoadPcx menu, memory screen", "LoadPcx/menu/memory", "best:LoadPcx/menu", 0.5),
    ("LoadPcx menu, VESA screen", "LoadPcx/menu/vesa", "best:LoadPcx/menu", 0.5),
    ("SavePcx photo", "SavePcx/photo", "pillow:SavePcx/photo", 0.5),
    ("SavePcx menu", "SavePcx/menu", "pillow:SavePcx/menu", 0.5),
    ("Box 640x480, memory", "Box/screen/memory", "floor:memset", 1.2),
    ("Box 640x480, VESA", "Box/screen/vesa", "floor:memset", 1.5),
    ("Line (0,0)-(639,479)", "Line/memory", "allegro:Line/memory", 1.0),
    ("Circle r=100", "Circle/memory", "allegro:Circle/memory", 1.0),
    ("FillCircle r=100", "FillCircle/memory", "allegro:FillCircle/memory", 1.0),
    ("Ellipse 200x100", "Ellipse/memory", "allegro:Ellipse/memory", 1.0),
    ("FillEllipse 200x100", "FillEllipse/memory", "allegro:FillEllipse/memory", 1.0),
    ("Paint empty screen", "Paint/empty/memory", "allegro:Paint/empty/memory", 1.0),
    ("Paint discs", "Paint/discs/memory", "allegro:Paint/discs/memory", 1.0),
    ("Paint maze", "Paint/maze/memory", "allegro:Paint/maze/memory", 0.5),
    ("AreaFill 20-point star", "AreaFill/star/memory", "allegro:AreaFill/star/memory", 1.0),
    ("AreaFill 20 random points", "AreaFill/random/memory", "allegro:AreaFill/random/memory",
     1.0),
    ("PutSprite 15x19 inside", "PutSprite/inside/memory", "allegro:PutSprite/inside/memory",
     1.0),
    ("PutSprite 15x19 on an edge", "PutSprite/edge/memory", "allegro:PutSprite/edge/memory", 1.0),
    ("GetBlock+PutBlock 15x19", "GetBlockPutBlock/memory", "allegro:GetBlock+PutBlock/memory",
     1.0),
    ("PutByte, 640x480 pixels", "PutByte/screen/memory", "allegro:PutByte/screen/memory", 1.0),
    ("GetByte, 640x480 pixels", "GetByte/screen/memory", "allegro:GetByte/screen/memory", 1.0),
]


def read_ours(path):
    figures = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred"):
                continue
            factor = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            figures[b["name"].removeprefix("BM_")] = b["real_time"] * factor
    return figures


def read_peer(path):
    figures = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                name, ns = line.rstrip("\n").split("\t")
                figures[name] = float(ns)
    return figures


def read_rounds(folder):
    """Each round's figures: ours (ours-N-BENCH.json), Allegro's and Pillow's, in round order."""
    ours = {}
    for path in glob.glob(os.path.join(folder, "ours-*.json")):
        n = int(re.search(r"ours-(\d+)-[^/]*\.json$", path).group(1))
        ours.setdefault(n, {}).update(read_ours(path))
    return [{"ours": ours[n],
             "allegro": read_peer(os.path.join(folder, f"allegro-{n}.tsv")),
             "pillow": read_peer(os.path.join(folder, f"pillow-{n}.tsv"))} for n in sorted(ours)]


def reference_of(one_round, reference):
    """The reference figure of a row in one round, and how the table names it."""
    kind, ref_name = reference.split(":")
    if kind == "floor":
        floor = {"memset": "memset", "memcpy": "memcpy/2048"}[ref_name]
        return one_round["ours"].get(floor), ref_name
    if kind == "best":
        peers = [one_round[p].get(ref_name) for p in ("allegro", "pillow")]
        peers = [v for v in peers if v is not None]
        return (min(peers) if peers else None), "best peer"
    return one_round[kind].get(ref_name), "Allegro" if kind == "allegro" else "Pillow"


def show(ns):
    if ns is None:
        return "-"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.0f} ns"


def main():
    rounds = read_rounds(sys.argv[1])
    print("| operation | ours | Allegro 4 | Pillow | reference | ratio | target | met |")
    print("|---|---|---|---|---|---|---|---|")
    for label, name, reference, target in ROWS:
        ref_name = reference.split(":")[1]
        best = None  # (ratio, round, reference label)
        for one_round in rounds:
            ref, ref_label = reference_of(one_round, reference)
            value = one_round["ours"].get(name)
            if value is not None and ref:
                ratio = value / ref
                if best is None or ratio < best[0]:
                    best = (ratio, one_round, ref_label)
        shown = best[1] if best else (rounds[0] if rounds else {"ours": {}, "allegro": {},
                                                                   "pillow": {}})
        ref_label = best[2] if best else reference_of(shown, reference)[1]
        # A peer's figure for the same work is shown even where the reference is a floor of ours.
        allegro = shown["allegro"].get(ref_name, shown["allegro"].get(name))
        pillow = shown["pillow"].get(ref_name)
        ratio_text = "-" if best is None else f"{best[0]:.2f}"
        met = "-" if best is None else ("yes" if best[0] <= target else "**no**")
        print(f"| {label} | {show(shown['ours'].get(name))} | {show(allegro)} | {show(pillow)} | "
              f"{ref_label} | {ratio_text} | <= {target} | {met} |")
    print()
    memset = min((r["ours"]["memset"] for r in rounds if "memset" in r["ours"]), default=None)
    memcpy = min((r["ours"]["memcpy/2048"] for r in rounds if "memcpy/2048" in r["ours"]),
                 default=None)
    print(f"Floor: memset of 307,200 bytes {show(memset)}, memcpy {show(memcpy)} (best round).")


if __name__ == "__main__":
    main()
