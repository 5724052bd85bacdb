# SPDX-License-Identifier: MIT
"""Recomputes lamero-capture's --measure-out figures from the frames of its npy file,
with numpy and the definitions of measure/README.md, and compares them frame by frame.

usage: check_measure.py FRAMES.npy FIGURES.jsonl RATE WINDOW [FUNDAMENTAL_HZ]
                        [--band=LOW:HIGH] [--full-scale=VOLTS] [--unit=dbfs|dbv|dbm]
Prints one line per disagreement and exits 1 if there is any.
"""
import json
import sys

import numpy as np

TOLERANCE_DB = 0.01
PI = 3.1415926535897


COSINE_SUMS = {
    "flattop": [0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368],
    "bh4": [0.35875, 0.48829, 0.14128, 0.01168],
}


def window_table(kind):
    """The window's Q15 words (double precision gives the same words)."""
    i = np.arange(512)
    phi = 2 * PI * i / 512
    if kind in COSINE_SUMS:
        # The windows for measuring: rounded to the nearest word.
        a = COSINE_SUMS[kind]
        x = sum((-1) ** k * a[k] * np.cos(k * phi) for k in range(len(a))) * 0.99999
        return np.minimum(np.floor(x * 32768 + 0.5), 32767)
    x = {
        "rect": np.full(512, 0.99999),
        "hanning": 0.49999 - np.cos(phi) * 0.49999,
        "hamming": 0.53999 - np.cos(phi) * 0.45999,
        "gauss": np.exp((i - 256) * -0.0001225485502889465 * (i - 256)) * 0.99999,
    }[kind]
    return np.trunc(np.clip(x, -1, 32767 / 32768) * 32768)


def lobe_half_width(window):
    """First local minimum of |W(nu)| every 1/16 bin up to 8 bins, rounded to a bin."""
    nu = np.arange(8 * 16 + 2) / 16
    w = np.abs(np.exp(-2j * np.pi * np.outer(nu, np.arange(512)) / 512) @ window)
    for j in range(1, len(nu) - 1):
        if w[j] <= w[j - 1] and w[j] <= w[j + 1]:
            return int((j + 8) // 16)
    return 8


def full_scale_power_db(window):
    """A full-scale sine's power over its lobe through the window: 10 log10(mean w^2 / 4)."""
    w = window / 32768.0
    return 10 * np.log10(np.mean(w * w) / 4)


def full_scale_bin_db(window):
    """A full-scale sine in its own bin through the window: 20 log10(mean w / 2)."""
    return 20 * np.log10(np.mean(window / 32768.0) / 2)


def unit_shift_db(unit, volts):
    """What 0 dBFS reads in the unit: a sine of `volts` peak, RMS, into 50 ohms for dBm."""
    if unit == "dbfs":
        return 0.0
    dbv = 20 * np.log10(volts / np.sqrt(2))
    return dbv if unit == "dbv" else dbv + 10 * np.log10(1000 / 50)


def db(p):
    with np.errstate(divide="ignore", invalid="ignore"):
        return 10 * np.log10(p)


def ratio_db(a, b):
    if a == 0 and b == 0:
        return float("nan")
    if b == 0:
        return float("inf")
    if a == 0:
        return float("-inf")
    return 10 * np.log10(a / b)


def measure(energy, lobe, full_scale_db, rate, hz):
    """The figures of one frame from its 256 bin energies re^2 + im^2 (integers)."""
    p = energy / 2.0**30
    n = len(p)
    owner = np.zeros(n, dtype=int)  # 0 free, 1 DC, 2 fundamental, 3.. harmonic 2..

    def take(centre, who):
        ks = [k for k in range(max(centre - lobe, 0), min(centre + lobe, n - 1) + 1)
              if owner[k] == 0]
        owner[ks] = who
        return len(ks) > 0

    take(0, 1)
    first = lobe + 1
    if hz > 0:
        f = abs(hz) % rate
        if f > rate / 2:
            f = rate - f
        k0 = min(max(int(np.floor(f * 512 / rate + 0.5)), first), n - 1)
    else:
        k0 = first + int(np.argmax(p[first:]))
    out = {}
    # Peaks: above the left neighbour, not below the right one, strongest first.
    left = np.concatenate(([-1.0], p[:-1]))
    right = np.concatenate((p[1:], [-1.0]))
    ks = np.nonzero((p > 0) & (p > left) & (p >= right))[0]
    ks = ks[np.lexsort((ks, -p[ks]))][:5]
    out["peaks"] = [(int(k), k * rate / 512, db(p[k]), ratio_db(p[k], p[k0])) for k in ks]
    if p[first:].sum() == 0 and hz <= 0:
        out["fundamental_bin"] = -1
        return out
    out["fundamental_bin"] = k0
    take(k0, 2)
    # The centre of the fundamental lobe's power, in exact integers from the words.
    lobe_k = [k for k in range(n) if owner[k] == 2]
    den = sum(int(energy[k]) for k in lobe_k)
    num = sum(k * int(energy[k]) for k in lobe_k)
    bins = []
    for h in range(2, 7):
        b = (2 * h * num + den) // (2 * den) if den else h * k0
        b %= 512
        if b > 256:
            b = 512 - b
        bins.append(b if take(b, h + 1) else None)
    out["harmonic_bins"] = bins
    others = np.nonzero((owner == 0) | (owner >= 3))[0]
    spur = int(others[np.argmax(p[others])])
    spur = spur if p[spur] > 0 else None
    # Noise per bin: the mean of the free bins outside the spur's lobe (all free bins if
    # that leaves none), counted for every bin that is not free; 256 bins make 0 .. fs/2.
    free = owner == 0
    k = np.arange(n)
    floor = free & ((np.abs(k - spur) > lobe) if spur is not None else True)
    if not floor.any():
        floor = free
    per_bin = p[floor].mean() if floor.any() else 0.0
    pf = p[owner == 2].sum()
    ph = p[owner >= 3].sum()
    pn = p[free].sum() + per_bin * (n - free.sum())
    pnad = p[free].sum() + ph + per_bin * (n - free.sum() - (owner >= 3).sum())
    out["fundamental_hz"] = k0 * rate / 512
    out["fundamental_db"] = db(pf)
    out["harmonic_db"] = [db(p[owner == h + 1].sum()) if bins[h - 2] is not None else None
                          for h in range(2, 7)]
    out["snr_db"] = ratio_db(pf, pn)
    out["thd_db"] = ratio_db(ph, pf)
    out["sinad_db"] = ratio_db(pf, pnad)
    out["enob_bits"] = (out["sinad_db"] - 1.76 + full_scale_db - out["fundamental_db"]) / 6.02
    # The noise per bin over the bin width, against a full-scale sine's power.
    out["noise_density_dbfs_hz"] = ratio_db(per_bin, rate / 512) - full_scale_db
    out["spur_bin"] = spur
    if spur is None:
        out["sfdr_db"] = ratio_db(pf, 0.0)
        return out
    lobe_bins = np.arange(max(spur - lobe, 0), min(spur + lobe, n - 1) + 1)
    lobe_bins = lobe_bins[(owner[lobe_bins] == 0) | (owner[lobe_bins] >= 3)]
    out["sfdr_db"] = ratio_db(pf, p[lobe_bins].sum())
    return out


def close(a, b):
    """JSON null stands for a figure that is not a finite number."""
    if a is None or b is None:
        return (a is None) == (b is None or not np.isfinite(b))
    if not np.isfinite(b):
        return False
    return abs(a - b) <= TOLERANCE_DB


def main():
    options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
    positional = [a for a in sys.argv[1:] if not a.startswith("--")]
    frames_path, figures_path, rate, window = positional[:4]
    rate = int(rate)
    hz = float(positional[4]) if len(positional) > 4 and positional[4] else 0.0
    full_scale_volts = float(options.get("full-scale", "1"))
    band = [float(x) for x in options["band"].split(":")] if "band" in options else None
    unit = options.get("unit")
    f = np.load(frames_path).astype(np.int64)
    power = f[..., 0] ** 2 + f[..., 1] ** 2
    table = window_table(window)
    lobe = lobe_half_width(table)
    full_scale_db = full_scale_power_db(table)
    if unit:
        shift = unit_shift_db(unit, full_scale_volts)
        bin_offset = shift - full_scale_bin_db(table)
        sum_offset = shift - full_scale_db
    with open(figures_path) as lines:
        figures = [json.loads(line) for line in lines]
    errors = []
    if len(figures) != len(power):
        errors.append(f"{len(figures)} lines of figures for {len(power)} frames")
    for n, (got, p) in enumerate(zip(figures, power)):
        want = measure(p, lobe, full_scale_db, rate, hz)

        def bad(what, a, b):
            errors.append(f"frame {n}: {what} {a} against numpy's {b}")

        if got["frame"] != n:
            bad("frame number", got["frame"], n)
        if want["fundamental_bin"] < 0:
            # Nothing away from DC: no figure at all.
            for key in ("fundamental_hz", "fundamental_db", "spur_bin", "snr_db", "thd_db",
                        "sinad_db", "sfdr_db", "enob_bits"):
                if got[key] is not None:
                    bad(key, got[key], None)
        for key in ("fundamental_bin", "harmonic_bins", "spur_bin"):
            if key in want and got[key] != want[key]:
                bad(key, got[key], want[key])
        for key in ("fundamental_hz", "fundamental_db", "snr_db", "thd_db", "sinad_db",
                    "sfdr_db", "enob_bits", "noise_density_dbfs_hz"):
            if key in want and not close(got[key], want[key]):
                bad(key, got[key], want[key])
        if "noise_density_dbfs_hz" in want:
            # An RMS voltage: full scale is a sine of full_scale_volts peak.
            volts = full_scale_volts / np.sqrt(2) * 10 ** (want["noise_density_dbfs_hz"] / 20)
            got_volts = got["noise_density_v_rthz"]
            if (got_volts is None) != (not np.isfinite(volts)) or (
                    got_volts is not None and abs(got_volts / volts - 1) > 1e-6):
                bad("noise_density_v_rthz", got_volts, volts)
        if band is not None:
            # The bins whose frequency lies in the band, summed, against full scale.
            k = np.arange(256) * rate / 512
            inside = (k >= band[0]) & (k <= band[1])
            want_band = db((p / 2.0**30)[inside].sum()) - full_scale_db
            if not close(got["band_power_dbfs"], want_band):
                bad("band_power_dbfs", got["band_power_dbfs"], want_band)
            if unit and not close(got["band_power"], want_band + shift):
                bad("band_power", got["band_power"], want_band + shift)
        if unit:
            name = {"dbfs": "dBFS", "dbv": "dBV", "dbm": "dBm"}[unit]
            if got["unit"] != name:
                bad("unit", got["unit"], name)
            if "fundamental_db" in want and not close(got["fundamental_level"],
                                                      want["fundamental_db"] + sum_offset):
                bad("fundamental_level", got["fundamental_level"], want["fundamental_db"] + sum_offset)
            if "noise_density_dbfs_hz" in want and not close(
                    got["noise_density_hz"], want["noise_density_dbfs_hz"] + shift):
                bad("noise_density_hz", got["noise_density_hz"], want["noise_density_dbfs_hz"] + shift)
            for g, (k, khz, kdb, kdbc) in zip(got["peaks"], want["peaks"]):
                if not close(g["level"], kdb + bin_offset):
                    bad("peak level", g, kdb + bin_offset)
        if "harmonic_db" in want:
            for a, b in zip(got["harmonic_db"], want["harmonic_db"]):
                if not close(a, b):
                    bad("harmonic_db", got["harmonic_db"], want["harmonic_db"])
                    break
        if len(got["peaks"]) != len(want["peaks"]):
            bad("peak count", len(got["peaks"]), len(want["peaks"]))
        for g, (k, khz, kdb, kdbc) in zip(got["peaks"], want["peaks"]):
            if (g["bin"] != k or g["hz"] != khz or not close(g["db"], kdb)
                    or not close(g["dbc"], kdbc)):
                bad("peak", g, (k, khz, kdb, kdbc))
    for line in errors[:20]:
        print(line)
    print(f"{len(figures)} frames, main lobe +-{lobe} bins, {len(errors)} disagreements")
    sys.exit(1 if errors else 0)


main()
