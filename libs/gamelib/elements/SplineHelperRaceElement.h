#pragma once
// The ideal-line markers. Only the per-race settings record lives here so far: one switch pair per
// screen of a split-screen race.
#include "gamelib/elements/RaceElement.h"

class SplineHelperRaceElement {
 public:
  static constexpr int kScreens = 2;

  struct PlayerSettings {
    static KIV::Metadata::Class* GetMetadata();
    bool Active = true;     // markers shown on this screen
    bool AllTrack = false;  // on the whole track rather than inside the sections only
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    PlayerSettings Active[kScreens];
  };
};
