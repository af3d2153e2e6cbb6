#pragma once
// The player's online rider choices (one rider per category) and nation, saved with the main-menu
// configuration.
#include "gamedata/profile/PlayerCustomData.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

struct OlSelectedPilots {
  KIV::CGrowableArray<PilotTuple> PilotsArray;

  static KIV::Metadata::Class* GetMetadata();
};

struct OLCustomData {
  // The first tuple of the category, or the first free one (null category), becomes {category,
  // pilot}; nothing when there is neither.
  void SetSelectedPilot(const CObjectId& category, const CObjectId& pilot);

  OlSelectedPilots m_OlSelectedPilots;
  CObjectId OlSelectedNation;

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace GameData
