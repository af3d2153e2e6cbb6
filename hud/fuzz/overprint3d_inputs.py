#!/usr/bin/env python3
# Writes mutated inputs for overprint3d_fuzz from its seeds (tests/fuzz-seeds/overprint3d_fuzz/): the
# share byte drawn afresh now and then, numbers swapped for zero, negative, huge or non-numbers,
# attributes and elements dropped or repeated, the text cut short and a few bytes flipped.
#
#   overprint3d_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/hud/overprint3d_fuzz OUT_FOLDER -name=overprint3d_fuzz
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cameralib", "fuzz"))
from camera_config_inputs import mutate  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SEEDS = os.path.join(ROOT, "tests", "fuzz-seeds", "overprint3d_fuzz")


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    seeds = []
    for name in sorted(os.listdir(SEEDS)):
        with open(os.path.join(SEEDS, name), "rb") as f:
            seeds.append(f.read())
    for i in range(count):
        seed = rng.choice(seeds)
        head = seed[0] if rng.random() < 0.8 else rng.randint(0, 255)
        text = mutate(rng, seed[1:].decode("latin-1"))
        with open(os.path.join(out, "input-%06d" % i), "wb") as f:
            f.write(bytes([head]) + text.encode("latin-1"))


if __name__ == "__main__":
    main()
