#!/usr/bin/python3
"""Prints the comparison table from the files that compare.sh collected.

Each round left ours-N.json (Google Benchmark), allegro-N.tsv and pillow-N.tsv in the folder
given; every figure is the best (lowest) over the rounds, for ours and the peers alike: on a
machine shared with other jobs, noise only ever adds time. Ratio: ours / the reference; lower
is better, and a row passes when the ratio is at most its target.
  compare.py FOLDER
"""
import glob
import json
import os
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


def best_by_name(samples):
    return {name: min(values) for name, values in samples.items()}


def read_ours(folder):
    samples = {}
    for path in glob.glob(os.path.join(folder, "ours-*.json")):
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("error_occurred"):
                    continue
                factor = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
                name = b["name"].removeprefix("BM_")
                samples.setdefault(name, []).append(b["real_time"] * factor)
    return best_by_name(samples)


def read_peer(folder, peer):
    samples = {}
    for path in glob.glob(os.path.join(folder, f"{peer}-*.tsv")):
        with open(path) as f:
            for line in f:
                name, ns = line.rstrip("\n").split("\t")
                samples.setdefault(name, []).append(float(ns))
    return best_by_name(samples)


def show(ns):
    if ns is None:
        return "-"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.0f} ns"


def main():
    folder = sys.argv[1]
    ours = read_ours(folder)
    peers = {"allegro": read_peer(folder, "allegro"), "pillow": read_peer(folder, "pillow")}
    floor = {"memset": ours.get("memset"), "memcpy": ours.get("memcpy/2048")}
    print("| operation | ours | Allegro 4 | Pillow | reference | ratio | target | met |")
    print("|---|---|---|---|---|---|---|---|")
    for label, name, reference, target in ROWS:
        kind, ref_name = reference.split(":")
        allegro = peers["allegro"].get(ref_name)
        pillow = peers["pillow"].get(ref_name)
        if kind == "floor":
            ref = floor[ref_name]
            ref_label = ref_name
        elif kind == "best":
            ref = min(v for v in (allegro, pillow) if v is not None)
            ref_label = "best peer"
        else:
            ref = peers[kind].get(ref_name)
            ref_label = "Allegro" if kind == "allegro" else "Pillow"
        value = ours.get(name)
        ratio = value / ref if value is not None and ref else None
        met = "-" if ratio is None else ("yes" if ratio <= target else "**no**")
        ratio_text = "-" if ratio is None else f"{ratio:.2f}"
        print(f"| {label} | {show(value)} | {show(allegro)} | {show(pillow)} | {ref_label} | "
              f"{ratio_text} | <= {target} | {met} |")
    print()
    print(f"Floor: memset of 307,200 bytes {show(floor['memset'])}, "
          f"memcpy {show(floor['memcpy'])}.")


if __name__ == "__main__":
    main()
