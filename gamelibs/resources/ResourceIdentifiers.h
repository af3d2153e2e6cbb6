#pragma once
// The identifiers that resource requests, resource sets and the loading steps share: attribute names
// stored on a ResourceParam, names of resources and set entries, and file attributes of the
// resource lists.
#include "genericlib/CObjectId.h"

namespace ResourceManagement {
namespace Ids {

// Request attributes.
inline constexpr CObjectId kTeamId{"TeamId"};
inline constexpr CObjectId kRiderId{"RiderId"};
inline constexpr CObjectId kBikeModel{"BikeModel"};
inline constexpr CObjectId kTrackName{"TrackName"};
inline constexpr CObjectId kParticipantId{"ParticipantId"};
inline constexpr CObjectId kTrackBasePath{"TrackBasePath"};
inline constexpr CObjectId kTyreCondition{"TyreCondition"};
inline constexpr CObjectId kWet{"Wet"};
inline constexpr CObjectId kTextureName{"TextureName"};

// Resources and resource-set entries.
inline constexpr CObjectId kBike{"Bike"};
inline constexpr CObjectId kRider{"Rider"};
inline constexpr CObjectId kBikeAndRider{"BikeAndRider"};
inline constexpr CObjectId kMenuRider{"MenuRider"};
inline constexpr CObjectId kCustomRider{"CustomRider"};
inline constexpr CObjectId kTrack{"Track"};
inline constexpr CObjectId kBox{"Box"};
inline constexpr CObjectId kEventSounds{"EventSounds"};
inline constexpr CObjectId kParticleGraphicComponent{"ParticleGraphicComponent"};
inline constexpr CObjectId kMenuWorld{"MenuWorld"};
inline constexpr CObjectId kCloned{"Cloned"};
inline constexpr CObjectId kCache{"Cache"};

// File attributes of the resource lists.
inline constexpr CObjectId kIsTexture{"IsTexture"};
inline constexpr CObjectId kKeepLights{"KeepLights"};
inline constexpr CObjectId kUseStreaming{"UseStreaming"};
inline constexpr CObjectId kTransfer{"Transfer"};
inline constexpr CObjectId kLoadTxtInSystemMemory{"LoadTxtInSystemMemory"};
inline constexpr CObjectId kSwitchTexture{"SwitchTexture"};

// Entities of the graphic-asset descriptions of loaded objects.
inline constexpr CObjectId kGraphicConfig{"GraphicConfig"};
inline constexpr CObjectId kBehaviourConfig{"BehaviourConfig"};

}  // namespace Ids
}  // namespace ResourceManagement
