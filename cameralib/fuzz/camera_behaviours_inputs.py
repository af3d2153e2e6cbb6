#!/usr/bin/env python3
# Writes camera trees for camera_behaviours_fuzz: chase, still, fixed and orbit cameras each carrying
# one to five behaviours of the kinds that damp, protect and steer the view (smorzers, collisions,
# rotation and roll, shakes and waves, zoom, replay zoom, extra focal, modifier, camera switch) with
# random values: their controls bound to the fuzzer's pad map or to nothing, their dependencies on
# the riders' "Velocity" and "AccelerationY" or on names nobody has, compound dependency lists mixed
# with "eAnd" and "eOr", wave lists of any length. Half the documents keep every number finite and
# moderate (the fuzzer then requires a finite view); the rest mix in zero, negative, huge and
# non-numbers, drop attributes and flip a few bytes.
#
#   camera_behaviours_inputs.py OUT_FOLDER [COUNT [SEED]]
#
# Then: build/cameralib/camera_behaviours_fuzz OUT_FOLDER -name=camera_behaviours_fuzz
from fuzz_inputs import camera_manager_input, write_inputs


def hash64(name):
    h = 0xCBF29CE484222325
    for b in name.encode():
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


SPECIAL = ["0", "-0", "-1", "1", "1e30", "-1e30", "nan", "inf", "-inf", "1e-30", "-0.5", "360", "", "x"]
FINITE_SPECIAL = ["0", "-0", "-1", "1", "1e-30", "-0.5", "360", "1000", "-1000", "0.001"]
CONTROLS = ["CAM_ROTATE_LEFT", "CAM_ROTATE_RIGHT", "CAM_ROTATE_UP", "CAM_ROTATE_DOWN", "CAM_ROLL_LEFT",
            "CAM_ROLL_RIGHT", "CAM_ZOOM_IN", "CAM_ZOOM_OUT", "CAM_NEXT_TARGET", "CAM_PREV_TARGET",
            "CAM_NEXT_CAMERA", "CAM_PREV_CAMERA", "CAM_QUARTER_TURN", "CAM_RESET"]

FILTER = ["m_fNaturalFrequency:f", "m_fCorrectionFactor:f", "m_fViscousFrictionFactor:f"]
NOISE = ["m_eVibrationType:vib", "m_bUseGameTime:b"]
WAVE = ["m_vAmplitude:v", "m_fPhase:f", "m_fFrequency:f", "m_fLinearity:f"]
DEPENDENCY = ["m_sInputName:input", "m_fRaisingErrorHalvingTime:f", "m_fLowingErrorHalvingTime:f",
              "m_fInputStart:f", "m_fInputEnd:f", "m_fInputExp:f", "m_bUseGameTime:b", "m_bResetFilterOnEnter:b",
              "m_bZeroFilterOnEnter:b", "m_InputType:itype"]
COMPOUND = DEPENDENCY + ["m_MixMode:mix"]
PAIR = ["m_szActionMap:map", "m_szPositiveCmdName:cmd", "m_szNegativeCmdName:cmd"]
EXTENDED = PAIR + ["m_bCumulative:b", "m_bUseGameTime:b", "m_fSpeed:f", "m_fSensibility:f", "m_fDeathZone:f",
                   "m_fFilterHalvingTime:f", "m_fMinValue:f", "m_fMaxValue:f", "m_fDefaultValue:f"]
TOGGLE = ["m_szActionMap:map", "m_szCommandName:cmd", "m_fThereshold:f"]
# Element-valued fields: kind -> (fields, how many elements at most; 1 = a single record)
NESTED = {"filter": (FILTER, 1), "noise": (NOISE, 1), "dep": (DEPENDENCY, 1), "compound": (COMPOUND, 4),
          "waves": (WAVE, 4), "ext": (EXTENDED, 1), "pair": (PAIR, 1), "toggle": (TOGGLE, 1)}

BEHAVIOURS = {
    "BehavSmorzer": ["m_fNaturalFrequency:f", "m_fCorrectionFactor:f", "m_fViscousFrictionFactor:f",
                     "m_fExtraNaturalFrequency:f", "m_fExtraCorrectionFactor:f", "m_fExtraViscousFrictionFactor:f",
                     "m_fMaxNoiseAmplitude:f", "m_bApplyOnPosition:b", "m_bApplyOnTarget:b", "m_bApplyOnUp:b",
                     "m_bInitialPositionVelAsTargetVel:b", "m_bUseGameTime:b", "m_bMixTimes:b",
                     "m_bIgnoreTargetSpeed:b", "m_bClampLocalPosition:b", "m_vLocalPositionClamping:v",
                     "m_bWorkOnNegativeTime:b", "m_bPositionApplyXAxis:b", "m_bPositionApplyYAxis:b",
                     "m_bPositionApplyZAxis:b", "m_fMinDistFromInterest:f", "m_sDependency:dep"],
    "BehavScreenSpaceSmorzer": ["m_PositionFilter:filter", "m_RollFilter:filter", "m_DistFilter:filter",
                                "m_fCameraMoveFactor:f", "m_bFilterPos:b", "m_bFilterRoll:b", "m_bFilterDist:b",
                                "m_fDistance:f", "m_bInitialPositionVelAsTargetVel:b", "m_bUseGameTime:b",
                                "m_bIgnoreTargetSpeed:b", "m_bWorkOnNegativeTime:b"],
    "BehavCollision": ["m_fCollTrackThreshold:f", "m_fMaxHeightFromFloor:f", "m_fNoCompressionThereshold:f",
                       "m_fMinAngleYDeg:f", "m_fMinElevationFromTarget:f", "m_fNearPlaneMargin:f",
                       "m_fCollisionNearPlane:f", "m_fPersistentResolutionHalvingTime:f",
                       "m_fStartResolutionHalvingTime:f", "m_fCompenetrationLengthForMaxElevation:f",
                       "m_bOneRayTest:b", "m_bOnlyTerrain:b", "m_bUnleashFromVehicle:b", "m_bResolveCollisions:b"],
    "BellEdgeEllipseCollision": ["m_vObstacleRadii:v", "m_vObstacleLocalOffset:v", "m_fMarginLength:f",
                                 "m_bMoveInterest:b", "m_bCumulative:b"],
    "BehavRotation": ["m_sHorizontalConfig:ext", "m_sVerticalConfig:ext", "m_sRollControl:ext",
                      "m_fForceInterestDist:f", "m_fMaxDegAngleWithHorizon:f", "m_fMinDegAngleWithHorizon:f",
                      "m_vTargetOffset:v", "m_bResetRoll:b", "m_bRotateAroundTarget:b", "m_fInterpolationDuration:f",
                      "m_bForceUp:b", "m_fInterestFilter:f", "m_s90DegreeSwitch:toggle", "m_fNormalSpeedDegFocal:f",
                      "m_sResetInterestConfig:pair", "m_ResetInterestOffset:v", "m_ResetInterestMinDist:f",
                      "m_bOrbitMode:b"],
    "BehavRoll": ["m_sHorizontalConfig:ext", "m_sVerticalConfig:ext", "m_sRollControl:ext", "m_fForceInterestDist:f",
                  "m_fMaxDegAngleWithHorizon:f", "m_fMinDegAngleWithHorizon:f", "m_bLocalToTarget:b", "m_bForceUp:b",
                  "m_s90DegreeSwitch:toggle"],
    "BehavShake": ["m_bTargetVibration:b", "m_bCameraVibration:b", "m_bUpVibration:b", "m_bDisableOnLookBack:b",
                   "m_sNoiseConfig:noise", "m_vMaxShift:v", "m_fMaxFrequency:f", "m_bForceMaxVivration:b",
                   "m_sAmplitudeDependency:dep", "m_sFrequencyDependency:dep", "m_fNoiseLinearity:f",
                   "m_bFilterNoise:b", "m_fFilterNaturalFrequency:f", "m_fFilterCorrectionFactor:f",
                   "m_fFilterViscousFrictionFactor:f", "m_eCombineOperation:combine"],
    "BehavWaveEffect": ["m_Waves:waves", "m_vAmplitudeMultiplier:v", "m_fFrequencyMultiplier:f", "m_bUseGameTime:b",
                        "m_sAmplitudeDependency:compound", "m_sFrequencyDependency:compound",
                        "m_bForceMaxVivration:b", "m_bTargetVibration:b", "m_bCameraVibration:b", "m_bUpVibration:b"],
    "BehavZoom": ["m_sZoomControl:ext", "PreserveInitialValue:b", "m_bChangeDofIntensity:b",
                  "m_fZoomedDofIntensity:f", "m_fZoomedDofRange:f"],
    "BehavReplayZoom": ["m_fTargetHalfSize:f", "m_fNominalNearPlane:f", "m_fNominalDegFocal:f", "m_vTargetShift:v",
                        "m_bChangeDofIntensity:b", "m_fZoomedDofIntensity:f", "m_fZoomedDofRange:f",
                        "m_sZoomControl:ext"],
    "BehavExtraFocal": ["m_fExtraDegFocal:f", "m_sDependency:dep"],
    "BehavCameraModifier": ["m_sDependency:dep", "m_sExtraDependency:dep", "m_vPositionDelta:v", "m_vAtDelta:v",
                            "m_fFocalDelta:f"],
    "BehavCameraSwitch": ["m_sNextTargetConfig:toggle", "m_sPrevTargetConfig:toggle", "m_sNextCameraConfig:toggle",
                          "m_sPrevCameraConfig:toggle", "m_bNeverSmoothTrasition:b", "m_bRestoreTargetOnExit:b",
                          "m_fTransitionMaxDistance:f", "m_fTransitionDuration:f",
                          "m_eTransitionInterpolationType:interp"],
}

CAMERAS = {
    "Plx2001Camera": ["m_fMaxFocalMsSpeed:f", "m_fAngleAccuracy:f", "m_fAngleXAccuracy:f"],
    "StillCamera": ["m_vPosition:v", "m_vAt:v", "m_fRadFocal:f", "m_bLocalToVehicle:b", "m_bFollowTarget:b",
                    "m_bIncrementalMode:b"],
    "FixedCamera": ["m_fDegFocal:f", "m_bLocalToTarget:b"],
    "OrbitCamera": ["m_fDistance:f", "m_fMinVerticalAngle:f", "m_fMaxVerticalAngle:f", "m_vCameraOffset:v",
                    "m_vAtOffset:v", "m_fDistanceHanvingTime:f", "m_fCollisionDistance:f"],
}
SET = hash64("CameraSet")


class Values:
    def __init__(self, rng, finite):
        self.rng = rng
        self.finite = finite

    def number(self, scale=50.0):
        rng = self.rng
        if rng.random() < 0.25:
            return rng.choice(FINITE_SPECIAL if self.finite else SPECIAL)
        return "%g" % rng.uniform(-scale, scale)

    def value(self, kind):
        rng = self.rng
        if kind == "f":
            return self.number()
        if kind == "v":
            return ",".join(self.number(5.0) for _ in range(3))
        if kind == "b":
            return rng.choice(["0", "1", "1", "true", ""])
        if kind == "map":
            return rng.choice(["FuzzCamera", "FuzzCamera", "FuzzCamera", "NoMap", ""])
        if kind == "cmd":
            return rng.choice(CONTROLS + ["NO_SUCH_ACTION", ""])
        if kind == "input":
            return rng.choice(["Velocity", "Velocity", "AccelerationY", "AccelerationY", "Speed", "NoSuchInput", ""])
        if kind == "itype":
            return rng.choice(["TargetStateVar", "TargetStateVar", "GlobalEvent", "7"])
        if kind == "mix":
            return rng.choice(["eAnd", "eOr", "eOr", "5"])
        if kind == "vib":
            return rng.choice(["eSawTooth", "eTriangular", "eWave", "ePerlinNoise", "eWhiteNoise", "9"])
        if kind == "combine":
            return rng.choice(["eAdditive", "eMultiplicative", "eDirectEffect", "3"])
        if kind == "interp":
            return rng.choice(["eLinearInterpolation", "eCylindricalInterpolation", "eSphericalInterpolation", "7"])
        return ""

    def attributes(self, fields, keep=0.7):
        attrs, body = [], []
        for entry in fields:
            name, kind = entry.split(":")
            if self.rng.random() >= keep:
                continue
            if kind in NESTED:
                inner, most = NESTED[kind]
                count = 1 if most == 1 else self.rng.randint(0, most)
                for _ in range(count):
                    body.append("<%s %s/>" % (name, " ".join(self.attributes(inner)[0])))
            else:
                attrs.append('%s="%s"' % (name, self.value(kind)))
        return attrs, body


def element(tag, attrs, body, indent):
    if not body:
        return "%s<%s %s/>" % (indent, tag, " ".join(attrs))
    inner = "\n".join(indent + "  " + b for b in body)
    return "%s<%s %s>\n%s\n%s</%s>" % (indent, tag, " ".join(attrs), inner, indent, tag)


def behaviour(values, kind, index):
    attrs, body = values.attributes(BEHAVIOURS[kind])
    attrs = ['m_uiClassId="%d"' % hash64(kind), 'm_szName="%s%d"' % (kind, index)] + attrs
    if values.rng.random() < 0.1:
        attrs.append('m_bEnabled="0"')
    return element("m_oBehaviours", attrs, body, "    ")


def camera(values, kind, index):
    rng = values.rng
    attrs, body = values.attributes(CAMERAS[kind])
    attrs = ['m_uiClassId="%d"' % hash64(kind), 'm_szCameraName="%s%d"' % (kind, index)] + attrs
    if kind == "Plx2001Camera":
        for tag in ("m_PositionNear", "m_PositionFar"):
            body.append('<%s m_fVerticalAngleDeg="%s" m_vLocalPos="%s,%s,%s" m_vTargetLocalOffset="0,%s,0"/>'
                        % (tag, values.number(20.0), values.number(2.0), values.number(2.0), values.number(6.0),
                           values.number(2.0)))
    if kind == "FixedCamera" and rng.random() < 0.7:
        attrs.append('m_CameraMatrix="%s"' % ",".join(values.number(2.0) for _ in range(16)))
    kinds = list(BEHAVIOURS)
    for i in range(rng.randint(1, 5)):
        body.append(behaviour(values, rng.choice(kinds), i).strip())
    return element("psCameras", attrs, body, "    ")


def document(rng):
    finite = rng.random() < 0.5
    values = Values(rng, finite)
    cams = [camera(values, rng.choice(list(CAMERAS)), i) for i in range(rng.randint(1, 4))]
    return camera_manager_input(rng, SET, "Behaviours", cams, damage=not finite)


if __name__ == "__main__":
    write_inputs(document)
