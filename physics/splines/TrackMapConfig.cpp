/*
 * Fills the track map settings from one INI section, starting from an identity transform.
 */
#include "physics/splines/TrackMapConfig.h"

#include "genericlib/ini/ZL_IniFile.h"

TrackMapConfig::TrackMapConfig() { Transform.Copy(KIV::GMatrix::IDENTITY); }

bool TrackMapConfig::LoadIni(const char* iniFile) {
  CZL_IniFile ini;
  if (iniFile == nullptr || !ini.Load(iniFile)) return false;
  static const char* const kSection = "TrackMap";
  // Resetting first keeps a value from an earlier load from surviving a missing key; TextureSize
  // and Transform start from their current elements instead.
  TrackBestFit = false;
  ini.GetBool(kSection, "TrackBestFit", TrackBestFit);
  TrackWidth = 0.0f;
  ini.GetReal(kSection, "TrackWidth", TrackWidth);
  RotationDeg = 0.0f;
  ini.GetReal(kSection, "RotationDeg", RotationDeg);
  int size[2] = {TextureSize[0], TextureSize[1]};
  ini.GetIntArray(kSection, "TextureSize", size, 2);
  TextureSize[0] = size[0];
  TextureSize[1] = size[1];
  ini.GetRealArray(kSection, "Transform", &Transform.m[0][0], 16);
  return true;
}
