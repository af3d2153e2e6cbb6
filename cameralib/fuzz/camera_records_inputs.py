#!/usr/bin/env python3
# Writes random camera behaviour documents for camera_collision_fuzz: each input holds one to four
# "Behaviour" elements, each a record the target reads ("Record" names its class) with random values
# for the record's own reals, bools, ints and vectors (names read from the record descriptions in
# cameralib/), some of them zero, negative, huge or not numbers; a share of the inputs are the seed
# documents with their numbers replaced.
#
#   camera_records_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/camera_collision_fuzz OUT_FOLDER -name=camera_collision_fuzz
import glob
import os
import random
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# Record names the target knows, as they stand in its table.
KNOWN = set(re.findall(r'\{"([^"]+)", &ClassOf<', open(os.path.join(ROOT, "cameralib/fuzz/CameraCollisionFuzz.cpp")).read()))


def described_records():
    records = {}
    for path in glob.glob(os.path.join(ROOT, "cameralib", "*.cpp")):
        text = open(path, encoding="utf-8").read()
        for m in re.finditer(r'Describe(?:BehaviourRecord|Class)<[^>]*>\(\s*\{?"([^"]+)"(.*?)\n\s*\}\);', text, re.S):
            name, body = m.group(1), m.group(2)
            props = re.findall(r'p\.Add<(G\w+)>\("(\w+)"', body)
            if props:
                records.setdefault(name, []).extend(props)
        # Records described by hand (a class with actions): the properties of the block after the name.
        for m in re.finditer(r'kName = "([^"]+)";(.*?)return &s_class;', text, re.S):
            props = re.findall(r'p\.Add<(G\w+)>\("(\w+)"', m.group(2))
            if props:
                records.setdefault(m.group(1), []).extend(props)
    return {k: v for k, v in records.items() if k in KNOWN}


SPECIAL = ["0", "-0", "-1", "1", "1e30", "-1e30", "nan", "inf", "-inf", "1e-30", "0.0001", "-0.5", "360", "-90"]


def number(rng):
    r = rng.random()
    if r < 0.3:
        return rng.choice(SPECIAL)
    if r < 0.7:
        return "%g" % rng.uniform(-5.0, 5.0)
    return "%g" % rng.uniform(-500.0, 500.0)


def value(rng, kind):
    if kind == "GBool":
        return rng.choice(["0", "1"])
    if kind == "GInt":
        return str(rng.choice([0, 1, 2, 3, -1, 7, 1000, -100000]))
    if kind == "GVector3":
        return ",".join(number(rng) for _ in range(3))
    return number(rng)


def record_element(rng, name, props):
    chosen = [p for p in props if rng.random() < 0.6]
    attrs = " ".join('%s="%s"' % (n, value(rng, k)) for k, n in chosen if k in ("GReal", "GBool", "GInt", "GVector3"))
    return '<Behaviour Record="%s" %s/>' % (name, attrs)


def mutated_seed(rng, seed_text):
    return re.sub(r'="(-?[0-9][0-9.eE+-]*)"', lambda m: '="%s"' % (number(rng) if rng.random() < 0.5 else m.group(1)), seed_text)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 206)
    records = described_records()
    if not records:
        sys.exit("no record descriptions found")
    names = sorted(records)
    seeds = [open(p, encoding="utf-8").read() for p in sorted(glob.glob(os.path.join(ROOT, "tests/fuzz-seeds/camera_collision_fuzz/*")))]
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        if seeds and rng.random() < 0.1:
            text = mutated_seed(rng, rng.choice(seeds))
        else:
            body = "".join(record_element(rng, n, records[n]) for n in (rng.choice(names) for _ in range(rng.randint(1, 4))))
            text = "<Behaviours>%s</Behaviours>" % body
        with open(os.path.join(out, "%06d" % i), "w", encoding="utf-8") as f:
            f.write(text)
    print("%d inputs over %d record classes in %s" % (count, len(names), out))


if __name__ == "__main__":
    main()
