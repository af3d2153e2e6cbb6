// The reflected classes of the profile data: member names are the save and binding names.
#include <cstddef>

#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"

namespace GameData {

KIV::Metadata::Class* UnlockableItem::GetMetadata() {
  using T = UnlockableItem;
  // This class is registered with the namespace in its name, while the other three of this file
  // are registered without it. The string is what counts, not the C++ scope, so a tidy-up that
  // makes them alike would change registered names.
  return DescribeClass<T, 5>({"GameData::UnlockableItem"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", offsetof(T, Id), sizeof(CObjectId));
    p.Add<CObjectId>("Type", offsetof(T, Type), sizeof(CObjectId));
    p.Add<GBool>("IsNew", offsetof(T, IsNew), sizeof(GBool));
    p.Add<GBool>("IsUnlocked", offsetof(T, IsUnlocked), sizeof(GBool));
    p.Add<GBool>("IsUnlockNotified", offsetof(T, IsUnlockNotified), sizeof(GBool));
  });
}

KIV::Metadata::Class* XPStats::GetMetadata() {
  using T = XPStats;
  // The 19 matches the Add calls below: object ids, integers and flags in one flat list. A new
  // statistic needs its own line and a count of 20.
  return DescribeClass<T, 19>({"XPStats"}, [](ClassProperties& p) {
    p.Add<CObjectId>("GameMode", offsetof(T, GameMode), sizeof(CObjectId));
    p.Add<GInt>("AIDifficulty", offsetof(T, AIDifficulty), sizeof(GInt));
    p.Add<CObjectId>("DamagePreset", offsetof(T, DamagePreset), sizeof(CObjectId));
    p.Add<GInt>("ChampionshipPosition", offsetof(T, ChampionshipPosition), sizeof(GInt));
    p.Add<GInt>("ChampionshipBeatenOpponents", offsetof(T, ChampionshipBeatenOpponents), sizeof(GInt));
    p.Add<GInt>("RealEventMedal", offsetof(T, RealEventMedal), sizeof(GInt));
    p.Add<GBool>("IsChampionshipEnded", offsetof(T, IsChampionshipEnded), sizeof(GBool));
    p.Add<GInt>("Position", offsetof(T, Position), sizeof(GInt));
    p.Add<GInt>("BeatenOpponents", offsetof(T, BeatenOpponents), sizeof(GInt));
    p.Add<GInt>("LapNum", offsetof(T, LapNum), sizeof(GInt));
    p.Add<CObjectId>("Category", offsetof(T, Category), sizeof(CObjectId));
    p.Add<GInt>("AINumber", offsetof(T, AINumber), sizeof(GInt));
    p.Add<GBool>("IsTimeValid", offsetof(T, IsTimeValid), sizeof(GBool));
    p.Add<GBool>("IsNS", offsetof(T, IsNS), sizeof(GBool));
    p.Add<GBool>("IsNC", offsetof(T, IsNC), sizeof(GBool));
    p.Add<GBool>("IsDS", offsetof(T, IsDS), sizeof(GBool));
    p.Add<GBool>("IsDNF", offsetof(T, IsDNF), sizeof(GBool));
    p.Add<GBool>("IsPositionValid", offsetof(T, IsPositionValid), sizeof(GBool));
    p.Add<GBool>("IsQualOLPositionValid", offsetof(T, IsQualOLPositionValid), sizeof(GBool));
  });
}

KIV::Metadata::Class* XPEarned::GetMetadata() {
  using T = XPEarned;
  return DescribeClass<T, 2>({"XPEarned"}, [](ClassProperties& p) {
    // A map has no Add form here: Next() takes the next free slot and MakeMapProperty fills it in
    // place. EarnedXP therefore gets the first of the two slots and PreviousXP the second.
    MakeMapProperty<EarnedMap>(p.Next(), "EarnedXP", offsetof(T, EarnedXP), false);
    p.Add<GInt>("PreviousXP", offsetof(T, PreviousXP), sizeof(GInt));
  });
}

// The profile embeds the polymorphic custom rider; g++ gives the member offsets all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MyZEProfileData::GetMetadata() {
  using T = MyZEProfileData;
  // Nine slots, which the scalars, the embedded rider, the array and the two XP records fill in
  // the order of the calls.
  return DescribeClass<T, 9>({"MyZEProfileData"}, [](ClassProperties& p) {
    p.Add<GBool>("NeedCareerReset", offsetof(T, NeedCareerReset), sizeof(GBool));
    p.Add<GInt>("Credits", offsetof(T, Credits), sizeof(GInt));
    p.Add<GInt>("ExperiencePoints", offsetof(T, ExperiencePoints), sizeof(GInt));
    p.Add<GInt>("Level", offsetof(T, Level), sizeof(GInt));
    // The rider is stored by value inside the profile, so the offset leads to the whole object and
    // not to a pointer.
    p.Add<DynamicPilot>("CustomPilot", offsetof(T, CustomPilot), sizeof(DynamicPilot));
    // The offset and size describe the array member itself; the items in it are described by
    // UnlockableItem above.
    p.AddArray<UnlockableItem>("Unlockables", offsetof(T, Unlockables), sizeof(T::Unlockables));
    // The member is m_XPStats but the property is "XPStats". The string is the lasting name: the
    // member can be renamed freely as long as the string stays, and the same holds for m_XPEarned
    // below.
    p.Add<XPStats>("XPStats", offsetof(T, m_XPStats), sizeof(XPStats));
    p.Add<XPEarned>("XPEarned", offsetof(T, m_XPEarned), sizeof(XPEarned));
    p.Add<GBool>("IsRiderCreation", offsetof(T, IsRiderCreation), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_ProfileClasses[];
// Filling the array calls each GetMetadata, which is what builds the descriptions during static
// initialisation. A class added to this file needs an entry here to be built at that time as well.
const KIV::Metadata::Class* const g_ProfileClasses[] = {
    UnlockableItem::GetMetadata(), XPStats::GetMetadata(), XPEarned::GetMetadata(), MyZEProfileData::GetMetadata()};

}  // namespace GameData
