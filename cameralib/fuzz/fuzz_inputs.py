"""What the camera fuzz targets' input generators share: the command line that writes the inputs and
the camera manager document they wrap their cameras in."""
import os
import random
import sys


def write_inputs(make, name_format="in-%06d", count=1000):
    """`script OUT [COUNT [SEED]]`: COUNT inputs made by `make(rng)` into the folder OUT."""
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else count
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        with open(os.path.join(out, name_format % i), "wb") as f:
            f.write(make(rng))


def camera_manager_input(rng, set_class_id, set_name, cameras, damage=True):
    """A camera manager file holding one camera set of the given cameras, as the targets read it (a
    leading byte saying text); with `damage`, a few of its bytes now and then changed at random."""
    text = ('<?xml version="1.0" encoding="utf-8"?>\n<CameraManager m_szCameraName="Fuzz">\n'
            '  <psCameras m_uiClassId="%d" m_szCameraName="%s">\n%s\n  </psCameras>\n</CameraManager>\n'
            % (set_class_id, set_name, "\n".join(cameras)))
    data = bytearray(b"\x08" + text.encode())  # the first byte says text
    if damage:
        for _ in range(rng.choice([0, 0, 0, 1, 3])):
            at = rng.randrange(1, len(data))
            data[at] = rng.randrange(256)
    return bytes(data)
