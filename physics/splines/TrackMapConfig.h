#pragma once
// How a track's spline is drawn on the 2D track map, read from section "TrackMap" of the track's INI.
#include "genericlib/math/GMatrix.h"

class TrackMapConfig {
 public:
  TrackMapConfig();

  // False, changing nothing, when the INI cannot be loaded. Otherwise true: the flag and reals take
  // their values or their defaults; "TextureSize" and "Transform" keep the elements they do not give.
  bool LoadIni(const char* iniFile);

  KIV::GMatrix Transform;
  bool TrackBestFit = false;
  float TrackWidth = 0.0f;
  float RotationDeg = 0.0f;
  int32_t TextureSize[2] = {256, 256};
};
