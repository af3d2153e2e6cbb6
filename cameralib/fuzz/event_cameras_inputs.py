#!/usr/bin/env python3
# Writes camera trees for camera_tree_fuzz made of the event, still, pan, fixed, freeze, spline,
# spline TV, orbit, playlist and scripted scene cameras with random values: zero, negative, huge and
# non-numbers among ordinary ones, random focal sequences, random pan items (key frames, lengths,
# focals), random playlist tracks (the fuzzer's scene nodes and names it does not have), toggles with
# and without names, attributes dropped, and a few bytes flipped.
#
#   event_cameras_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/camera_tree_fuzz OUT_FOLDER -name=camera_tree_fuzz
from fuzz_inputs import camera_manager_input, write_inputs


def hash64(name):
    h = 0xCBF29CE484222325
    for b in name.encode():
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


SPECIAL = ["0", "-0", "-1", "1", "1e30", "-1e30", "nan", "inf", "-inf", "1e-30", "-0.5", "360", "", "x"]
SET = hash64("CameraSet")
CAMERAS = {
    "FallCamera": ["m_bPreseveStartPosition:b", "m_vStartPosition:v", "m_vEndPosition:v", "m_eInterpolationType:e",
                   "m_fDuration:f", "m_fTargetVelocityHalvingTime:f", "m_fMaxDistanceFromTarget:f", "m_fDegFocal:f",
                   "m_bStartFromTrackCenter:b", "m_bNoLeanInterest:b"],
    "Plx2001FallCamera": ["m_fDistanceFromRider:f", "m_fHeight:f", "m_fDegFocal:f"],
    "CelebrationCamera": ["m_vStartPosition:v", "m_vStartInterest:v", "m_vEndPosition:v", "m_vEndInterest:v",
                          "m_fAnchoredTime:f", "m_fInitialDegFocal:f", "m_fFinalDegFocal:f", "m_fFocalDiffHalving:f",
                          "m_bForceStartPos:b", "m_bForceEndPos:b"],
    "StillCamera": ["m_vPosition:v", "m_vAt:v", "m_vUp:v", "m_fRadFocal:f", "m_bPreserveState:b",
                    "m_bPreserveStateIgnoreUp:b", "m_bPreserveVisibility:b", "m_bLocalToVehicle:b",
                    "m_bSkipPositionInitialization:b", "m_bIncrementalMode:b", "m_bFollowTarget:b"],
    "PanCamera": ["m_fDuration:f", "m_fRadFocal:f", "m_bLoop:b", "m_bFrameTarget:b", "m_szTargetQuery:q",
                  "m_szFinishEventName:n"],
    "SimpleAnimatedCamera": ["m_bShowHelmet:b", "m_bShowCockpit:b", "m_fRadFocal:f"],
    "FixedCamera": ["m_fDegFocal:f", "m_bLocalToTarget:b"],
    "FreezeCamera": ["m_bFrameTargetCenter:b"],
    "SplineCamera": ["m_vTargetLocalOffset:v", "m_vSplinePos:v", "m_fCameraSideFactor:f", "m_fTargetSideFactor:f",
                     "m_fRadFocal:f"],
    "SplineTVCamera": ["m_fPlaceDistance:f", "m_fPlaceHeight:f", "m_fChangeDistance:f", "m_fSideDisplacement:f",
                       "m_fFocalWidth:f", "m_bRandomFocalSequence:b", "m_bRandomSidePosition:b"],
    "PlaylistCamera": ["m_bShuffle:b", "m_bResetOnOnter:b", "m_sSceneName:s", "m_szAnimatorName:a",
                       "m_szAnimationName:m"],
    "OrbitCamera": ["m_fDistance:f", "m_fMinVerticalAngle:f", "m_fMaxVerticalAngle:f", "m_vCameraOffset:v",
                    "m_vAtOffset:v", "m_bScreenSpaceRotation:b", "m_bConservaativeLocalPos:b", "m_DefaultLocalPos:v",
                    "m_fDistanceHanvingTime:f", "m_fCollisionDistance:f"],
}


def number(rng):
    if rng.random() < 0.3:
        return rng.choice(SPECIAL)
    return "%g" % rng.uniform(-50.0, 50.0)


def value(rng, kind):
    if kind == "f":
        return number(rng)
    if kind == "v":
        return ",".join(number(rng) for _ in range(3))
    if kind == "b":
        return rng.choice(["0", "1", "2", "true", ""])
    if kind == "e":
        return rng.choice(["eLinearInterpolation", "eCylindricalInterpolation", "eSphericalInterpolation", "7", "x"])
    if kind == "s":
        return rng.choice(["FuzzScene", "FuzzScene", "NoScene", ""])
    if kind == "a":
        return rng.choice(["FuzzCrane", "FuzzCrane", "NoCrane", ""])
    if kind == "m":
        return rng.choice(["FuzzFlight", "NoFlight", ""])
    if kind == "n64":
        return rng.choice(["FuzzShot0", "FuzzShot1", "FuzzTower", "NoShot", "", "x" * 80])
    if kind == "t":
        return rng.choice(["eFunctionLinear", "eFunctionSShapedPolynomial", "eFunctionExponential", "2", "9", "x"])
    if kind == "q":
        return rng.choice(["", "NoSuchEntry.Matrix", "GameLogic[0]", "]["])
    return rng.choice(["", "Camera/Fuzz/PanFinished", "Camera/Fuzz/PanFinished/Deeper"])


def matrix(rng):
    return ",".join(number(rng) if rng.random() < 0.2 else "%g" % rng.uniform(-2.0, 2.0) for _ in range(16))


def camera(rng, kind, index):
    attrs = ['m_uiClassId="%d"' % hash64(kind), 'm_szCameraName="%s%d"' % (kind, index)]
    for entry in CAMERAS[kind]:
        name, t = entry.split(":")
        if rng.random() < 0.7:
            attrs.append('%s="%s"' % (name, value(rng, t)))
    if rng.random() < 0.3:
        attrs.append('m_fNearPlane="%s" m_fFarPlane="%s"' % (number(rng), number(rng)))
    body = []
    if kind == "PanCamera":
        for _ in range(rng.choice([0, 1, 2, 3, 5])):
            item = ['mFrom="%s"' % matrix(rng), 'mTo="%s"' % matrix(rng)]
            for name, t in (("fDuration", "f"), ("fFromFocal", "f"), ("fToFocal", "f"), ("bFromFrameTarget", "b"),
                            ("bToFrameTarget", "b")):
                if rng.random() < 0.6:
                    item.append('%s="%s"' % (name, value(rng, t)))
            body.append("    <m_aCameraItems %s/>" % " ".join(item))
    if kind == "PlaylistCamera":
        fields = (("m_szNullObjectName", "n64"), ("m_szNullTargetName", "n64"), ("m_fSpeedFactor", "f"),
                  ("m_eTimeFunction", "t"), ("m_fStartDegFocal", "f"), ("m_fEndDegFocal", "f"), ("m_fNearPlane", "f"),
                  ("m_fFarPlane", "f"), ("m_fStartTargetDist", "f"), ("m_fEndTargetDist", "f"))
        for tag in ["m_oGenericParams"] + ["m_aTrackParams"] * rng.choice([0, 1, 2, 4]):
            track = ['%s="%s"' % (name, value(rng, t)) for name, t in fields if rng.random() < 0.6]
            body.append("    <%s %s/>" % (tag, " ".join(track)))
    if kind == "StillCamera" and rng.random() < 0.5:
        body.append('    <m_sResetPosConfig m_szActionMap="OrbitScript" m_szCommandName="CAM_RESET" m_fThereshold="%s"/>'
                    % number(rng))
    if kind == "SplineTVCamera":
        for _ in range(rng.choice([0, 1, 2])):
            widths = "".join('<m_FocalWidths>%s</m_FocalWidths>' % number(rng) for _ in range(rng.choice([0, 1, 3])))
            body.append("    <m_FocalSequences>%s</m_FocalSequences>" % widths)
    if kind == "OrbitCamera" and rng.random() < 0.5:
        body.append('    <m_HorizController m_szActionMap="OrbitScript" m_szPositiveCmdName="CAM_ROTATE_RIGHT"/>')
    if kind == "FixedCamera" and rng.random() < 0.7:
        attrs.append('m_CameraMatrix="%s"' % matrix(rng))
    if body:
        return "  <psCameras %s>\n%s\n  </psCameras>" % (" ".join(attrs), "\n".join(body))
    return "  <psCameras %s/>" % " ".join(attrs)


def document(rng):
    kinds = list(CAMERAS)
    cams = [camera(rng, rng.choice(kinds), i) for i in range(rng.randint(1, 6))]
    return camera_manager_input(rng, SET, "Events", cams)


if __name__ == "__main__":
    write_inputs(document)
