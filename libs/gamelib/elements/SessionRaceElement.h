#pragma once
// The session race elements (lap count, timed, ...). Only their per-race settings records live here
// so far: the game mode fills them into the race settings' "RaceElement" list.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/Types.h"

class SessionRaceElement {
 public:
  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float LapRecord = -1.0f;  // the track's stored lap record
  };
};

class LapSessionRaceElement {
 public:
  class Settings : public SessionRaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 Laps = 1;  // laps to finish
  };
};

class TimedSessionRaceElement {
 public:
  class Settings : public SessionRaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float SessionTime = 3600.0f;  // seconds
  };
};
