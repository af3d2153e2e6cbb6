#!/usr/bin/env python3
# Writes mutated race camera file sets for race_cameras_fuzz: each input is the target's view byte,
# its eight share bytes and nine XML parts (the sample camera files of data/Data/Cameras/, or the
# parts of a seed), with numbers swapped for zero, negative, huge or non-numbers, attributes and
# elements dropped or repeated, parts cut short or left out, and a few bytes flipped.
#
#   race_cameras_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/race_cameras_fuzz OUT_FOLDER -name=race_cameras_fuzz
import os
import random
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CAMERAS = os.path.join(ROOT, "data", "Data", "Cameras")
FILES = ["RaceCameraManager.xml", "Cameras.xml", "CamerasSplit.xml", "ExtraBehaviours.xml", "TvNearPlaneAdjuster.xml",
         "TvExtraBehaviours.xml", "ExtraCameras.xml", "RaceSmoothingRules.xml", "SampleTrack_TvCameras.xml"]
SEEDS = os.path.join(ROOT, "tests", "fuzz-seeds", "race_cameras_fuzz")
SPECIAL = ["0", "-0", "-1", "1", "2", "1e30", "-1e30", "nan", "inf", "-inf", "1e-30", "-0.5", "360", "65536",
           "4294967295", "-2147483648", "18446744073709551615", "", "x"]


def split(data, count):
    # The target's own cut (fuzzsupport::Split).
    head = min(count - 1, len(data))
    rest, left, parts = head, len(data) - head, []
    for i in range(count - 1):
        share = left * data[i] // 256 if i < head else 0
        parts.append(data[rest:rest + share])
        rest += share
        left -= share
    parts.append(data[rest:rest + left])
    return parts


def join(views, parts):
    # Share bytes that give each part its length: a part is padded with trailing newlines up to the
    # share its byte gives (whitespace after a document's root changes nothing).
    # From the back: a part's share depends on the (padded) parts after it.
    parts = list(parts)
    shares = [0] * (len(parts) - 1)
    for i in reversed(range(len(parts) - 1)):
        rest = sum(len(p) for p in parts[i + 1:])
        pad = 0
        for _ in range(64):
            left = len(parts[i]) + pad + rest
            share_byte = 0 if left == 0 else min(255, -(-(len(parts[i]) + pad) * 256 // left))
            share = left * share_byte // 256
            if share == len(parts[i]) + pad or share < len(parts[i]):
                break
            pad = share - len(parts[i])
        parts[i] = parts[i] + b"\n" * pad
        shares[i] = share_byte
    return bytes([views]) + bytes(shares) + b"".join(parts)


def mutate_text(text, rng):
    def number(m):
        return rng.choice(SPECIAL) if rng.random() < 0.15 else m.group(0)
    text = re.sub(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", number, text)
    ops = rng.randint(0, 4)
    for _ in range(ops):
        op = rng.randrange(6)
        if op == 0:  # drop an attribute
            attrs = list(re.finditer(r'\s\w+="[^"]*"', text))
            if attrs:
                m = rng.choice(attrs)
                text = text[:m.start()] + text[m.end():]
        elif op == 1:  # repeat an element
            elems = list(re.finditer(r"<(\w+)\b[^>]*/>", text))
            if elems:
                m = rng.choice(elems)
                text = text[:m.end()] + m.group(0) * rng.randint(1, 3) + text[m.end():]
        elif op == 2:  # drop an element
            elems = list(re.finditer(r"<(\w+)\b[^>]*/>", text))
            if elems:
                m = rng.choice(elems)
                text = text[:m.start()] + text[m.end():]
        elif op == 3:  # cut short
            if text:
                text = text[:rng.randrange(len(text))]
        elif op == 4:  # swap a camera name for another's
            names = re.findall(r'm_szCameraName="([^"]*)"', text)
            if len(names) > 1:
                a, b = rng.sample(names, 2)
                text = text.replace('"%s"' % a, '"%s"' % b, 1)
        else:  # a class id of another record
            ids = re.findall(r'm_uiClassId="(\d+)"', text)
            if len(ids) > 1:
                text = text.replace(ids[0], rng.choice(ids), 1)
    return text


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    samples = []
    for name in FILES:
        with open(os.path.join(CAMERAS, name), "rb") as f:
            samples.append(f.read())
    seeds = []
    for name in sorted(os.listdir(SEEDS)):
        with open(os.path.join(SEEDS, name), "rb") as f:
            data = f.read()
        seeds.append(split(data[1:], len(FILES)))
    sources = [samples] + seeds
    for n in range(count):
        base = rng.choice(sources)
        parts = []
        for i, part in enumerate(base):
            if rng.random() < 0.05:
                parts.append(b"")
                continue
            if rng.random() < 0.5:
                text = mutate_text(part.decode("utf-8", "replace"), rng)
                part = text.encode("utf-8")
            parts.append(part)
        data = bytearray(join(rng.randrange(256), parts))
        for _ in range(rng.choice([0, 0, 0, 1, 3])):
            if len(data) > 9:
                data[rng.randrange(9, len(data))] = rng.randrange(256)
        with open(os.path.join(out, "in-%06d" % n), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
