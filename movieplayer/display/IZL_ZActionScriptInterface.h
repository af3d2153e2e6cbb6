#pragma once
// IZL_ZActionScriptInterface: the face a clip shows to movie actions: the movie's root (its display
// list) and every placed object. FindByName searches breadth-first for the first object whose name
// equals the text exactly.
class CZL_ZPlacedObj;

class IZL_ZActionScriptInterface {
 public:
  virtual ~IZL_ZActionScriptInterface() = default;
  virtual CZL_ZPlacedObj* FindByName(const char* name) = 0;
};
