#!/usr/bin/env python3
# Writes random inputs for box_focuser_fuzz: an object focuser record with random values (some zero,
# negative, huge or not numbers) and a random script of scene elements, box events, d-pad presses,
# clock changes and frames.
#
#   box_focuser_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/box_focuser_fuzz OUT_FOLDER -name=box_focuser_fuzz
from fuzz_inputs import write_inputs

REALS = ["m_fDegFocal", "m_fSelectConeFovRatio", "m_fMaxDegAngleAtLeft", "m_fMaxDegAngleAtRight",
         "m_fFrameBoderRatio", "m_fFrameDistOffset", "m_fTransitionDuration", "m_fBlurSpeed",
         "m_OnScreenExtraFocal", "m_OnScreenExtraFocalLinearity", "m_fMaxDegAngleWithHorizon",
         "m_fMinDegAngleWithHorizon", "m_fInterpolationDuration", "m_fInterestFilter"]
BOOLS = ["m_bUseGameTime", "m_bRotateAroundTarget", "m_bOrbitMode", "m_bForceUp"]


def value(rng):
    return rng.choice(["0", "-1", "1e30", "nan", "0.5", "2", "-90", "90", "%.3f" % rng.uniform(-200, 200)])


def record(rng):
    attrs = [f'{name}="{value(rng)}"' for name in REALS if rng.random() < 0.6]
    attrs += [f'{name}="{rng.choice("01")}"' for name in BOOLS if rng.random() < 0.3]
    if rng.random() < 0.5:
        attrs.append(f'm_TimeFunction="{rng.choice(["eFunctionLinear", "eFunctionExponential", "9", "-3"])}"')
    if rng.random() < 0.3:
        attrs.append(f'm_DefaultTarget="{rng.choice("ABCDX")}"')
    smorzer = ""
    if rng.random() < 0.5:
        smorzer = f'<m_SmorzerConfig ErrorHalvingTime="{value(rng)}" InternalTimeStep="{value(rng)}"/>'
    return ('<?xml version="1.0"?>\n<Focuser ' + " ".join(attrs) + ">" + smorzer + "</Focuser>").encode()


def script(rng):
    out = bytearray()
    for _ in range(rng.randint(1, 60)):
        op = rng.choice([0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 10]) | (rng.randint(0, 15) << 4)
        out.append(op)
        out += bytes(rng.choice([128, 144, 112, rng.randint(0, 255)]) for _ in range(12))
    return bytes(out)


def make(rng):
    xml, tail = record(rng), script(rng)
    # The first byte gives the record's share of what follows: blanks after the record make the
    # share cut exactly where the script starts.
    for pad in range(0, 4096):
        head = xml + b" " * pad
        total = len(head) + len(tail)
        share = -(-len(head) * 256 // total)
        if share <= 255 and total * share // 256 == len(head):
            return bytes([share]) + head + tail
    return bytes([255]) + xml


if __name__ == "__main__":
    write_inputs(make, "input-%06d")
