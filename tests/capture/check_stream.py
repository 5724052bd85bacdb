#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A stream's continuity from lamero-capture's files alone: FILE.npy and FILE.npy.seq at
# RATE Hz. The converter's 1250 Hz tone, at f where it lands (aliased above RATE / 2),
# turns by 2 pi f 512 / RATE from one frame to the next; between frames n and m of the stream it has turned (m - n) times that, so a
# sample missing or taken twice anywhere shows in the phase of the tone's bin.
# Prints "N frames, continuous" or what is wrong, and exits 1 then.
import sys

import numpy as np

path, rate = sys.argv[1], float(sys.argv[2])
frames = np.load(path).astype(float)
seq = np.loadtxt(path + ".seq", dtype=np.int64, ndmin=1)
if len(seq) != len(frames):
    sys.exit(f"{len(frames)} frames but {len(seq)} sequence numbers")
if np.any(np.diff(seq) <= 0):
    sys.exit(f"sequence numbers not rising: {seq}")
f = abs((1250 + rate / 2) % rate - rate / 2)
k = int(round(f * 512 / rate))  # the bin nearest the tone
bins = frames[:, k, 0] + 1j * frames[:, k, 1]
step = 2 * np.pi * f * 512 / rate
turned = np.angle(bins[1:] / bins[:-1])
expected = np.diff(seq) * step
error = np.angle(np.exp(1j * (turned - expected)))
if np.max(np.abs(error), initial=0) > 0.01:
    sys.exit(f"the tone's phase jumps between frames: {error}")
print(f"{len(frames)} frames, continuous")
