#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""The PCX operations of our benchmarks done with Pillow, on the same pictures.

Prints one line per operation, "name<TAB>nanoseconds per operation", the mean over a batch
of at least --min-time seconds. Pictures come from $KIVLIB_BENCH_DATA, else bench/data.
  pillow_peer.py [--min-time SECONDS] [--filter SUBSTRING]
"""
import argparse
import io
import os
import time

from PIL import Image


def measure(name, op, min_seconds, name_filter):
    if name_filter not in name:
        return
    op()  # warm the caches
    batch = 1
    while True:
        start = time.perf_counter()
        for _ in range(batch):
            op()
        seconds = time.perf_counter() - start
        if seconds >= min_seconds:
            print(f"{name}\t{seconds * 1e9 / batch:.1f}", flush=True)
            return
        batch *= 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--min-time", type=float, default=0.5)
    parser.add_argument("--filter", default="")
    args = parser.parse_args()
    data = os.environ.get("KIVLIB_BENCH_DATA",
                          os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
    for picture in ("photo", "menu"):
        path = os.path.join(data, picture + ".pcx")

        def load(path=path):
            with Image.open(path) as image:
                image.load()

        measure(f"LoadPcx/{picture}", load, args.min_time, args.filter)
        with Image.open(path) as image:
            image.load()
            out = f"/tmp/kivlib-pillow-peer-{picture}.pcx"
            measure(f"SavePcx/{picture}", lambda: image.save(out, format="PCX"), args.min_time,
                    args.filter)
            if os.path.exists(out):  # a filtered run may not have saved
                os.remove(out)
        # The same work without the file system, for reference.
        with open(path, "rb") as f:
            data_bytes = f.read()

        def load_bytes(data_bytes=data_bytes):
            with Image.open(io.BytesIO(data_bytes)) as image:
                image.load()

        measure(f"LoadPcxBytes/{picture}", load_bytes, args.min_time, args.filter)


if __name__ == "__main__":
    main()
