// The reflected class of the custom rider: the saved members only; names and pictures are rebuilt
// from them after a load.
#include <cstddef>

#include "gamedata/profile/DynamicPilot.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The rider is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DynamicPilot::GetMetadata() {
  using T = DynamicPilot;
  return DescribeClass<T, 21>({"DynamicPilot"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Key", offsetof(T, Key), sizeof(CObjectId));
    p.Add<GWChar[kTextSize]>("Name", offsetof(T, Name), sizeof(T::Name));
    p.Add<GWChar[kTextSize]>("Surname", offsetof(T, Surname), sizeof(T::Surname));
    p.Add<GWChar[kTextSize]>("NickName", offsetof(T, NickName), sizeof(T::NickName));
    p.Add<GWChar[kTextSize]>("ShortName", offsetof(T, ShortName), sizeof(T::ShortName));
    p.Add<GInt>("XLastId", offsetof(T, XLastId), sizeof(GInt));
    p.Add<CObjectId>("NationKey", offsetof(T, NationKey), sizeof(CObjectId));
    p.Add<CObjectId>("TeamKey", offsetof(T, TeamKey), sizeof(CObjectId));
    p.Add<CObjectId>("EngineerKey", offsetof(T, EngineerKey), sizeof(CObjectId));
    p.Add<GInt>("Poles", offsetof(T, Poles), sizeof(GInt));
    p.Add<GInt>("Races", offsetof(T, Races), sizeof(GInt));
    p.Add<GInt>("Wins", offsetof(T, Wins), sizeof(GInt));
    p.Add<GInt>("Age", offsetof(T, Age), sizeof(GInt));
    p.Add<CObjectId>("HelmetId", offsetof(T, HelmetId), sizeof(CObjectId));
    p.Add<CObjectId>("RidingStyleId", offsetof(T, RidingStyleId), sizeof(CObjectId));
    p.Add<CObjectId>("Font", offsetof(T, Font), sizeof(CObjectId));
    p.Add<CObjectId>("Color", offsetof(T, Color), sizeof(CObjectId));
    p.Add<CObjectId>("Portrait", offsetof(T, Portrait), sizeof(CObjectId));
    p.Add<CObjectId>("PersonalManager", offsetof(T, PersonalManager), sizeof(CObjectId));
    p.Add<GInt>("Height", offsetof(T, Height), sizeof(GInt));
    p.Add<GInt>("RaceNumber", offsetof(T, RaceNumber), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_PilotClasses[];
const KIV::Metadata::Class* const g_PilotClasses[] = {DynamicPilot::GetMetadata()};

}  // namespace GameData
