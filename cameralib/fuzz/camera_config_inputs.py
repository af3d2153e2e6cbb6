#!/usr/bin/env python3
# Writes mutated camera configuration files for camera_config_files_fuzz: each input is the record
# byte (which of the five records, and bit 7: read twice) and one XML file (a sample camera file of
# data/Data/Cameras/ or a seed), with numbers swapped for zero, negative, huge or non-numbers,
# attributes and elements dropped or repeated, the text cut short and a few bytes flipped.
#
#   camera_config_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/camera_config_files_fuzz OUT_FOLDER -name=camera_config_files_fuzz
import os
import random
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CAMERAS = os.path.join(ROOT, "data", "Data", "Cameras")
# The record byte of each sample file (0 manager, 1 camera set, 2 near-plane adjuster, 3 smoothing
# rules, 4 collision specializer).
FILES = {"RaceCameraManager.xml": 0, "Cameras.xml": 1, "CamerasSplit.xml": 1, "ExtraCameras.xml": 1,
         "TvNearPlaneAdjuster.xml": 2, "RaceSmoothingRules.xml": 3, "SampleTrack_CamSplineSpecializer.xml": 4}
SPECIAL = ["0", "-0", "-1", "1", "1e30", "-1e30", "nan", "inf", "1e-30", "65536", "4294967295", "-2147483648", "", "x"]


def mutate(rng, text):
    for _ in range(rng.randint(0, 6)):
        choice = rng.randint(0, 5)
        numbers = list(re.finditer(r"-?\d+(\.\d+)?(e-?\d+)?", text))
        attributes = list(re.finditer(r' \w+="[^"]*"', text))
        elements = list(re.finditer(r"<(\w+)[^<>]*/>", text))
        if choice == 0 and numbers:
            m = rng.choice(numbers)
            text = text[:m.start()] + rng.choice(SPECIAL) + text[m.end():]
        elif choice == 1 and attributes:
            m = rng.choice(attributes)
            text = text[:m.start()] + text[m.end():]
        elif choice == 2 and elements:
            m = rng.choice(elements)
            text = text[:m.end()] + m.group(0) * rng.randint(1, 3) + text[m.end():]
        elif choice == 3 and elements:
            m = rng.choice(elements)
            text = text[:m.start()] + text[m.end():]
        elif choice == 4 and text:
            text = text[:rng.randint(0, len(text))]
        elif text:
            at = rng.randrange(len(text))
            text = text[:at] + chr(rng.randint(1, 255)) + text[at + 1:]
    return text


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    samples = []
    for name, record in FILES.items():
        with open(os.path.join(CAMERAS, name), encoding="latin-1") as f:
            samples.append((record, f.read()))
    for i in range(count):
        record, text = rng.choice(samples)
        if rng.random() < 0.2:
            record = rng.randint(0, 4)  # a file read as another record of the family
        head = record | (0x80 if rng.random() < 0.5 else 0)
        with open(os.path.join(out, "input-%06d" % i), "wb") as f:
            f.write(bytes([head]) + mutate(rng, text).encode("latin-1"))


if __name__ == "__main__":
    main()
