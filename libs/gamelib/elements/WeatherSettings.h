#pragma once
// The weather element's per-race settings record: which session's weather categories apply.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/Types.h"

class WeatherSettings : public RaceElement::Settings {
 public:
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId SessionId;
  KIV::int32 LapsToEnd = 0;
  KIV::int32 MinutesToEnd = 0;  // carried, not read
};
