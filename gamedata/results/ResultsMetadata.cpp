// The reflected classes of the item results, the event result and the lap times.
#include <cstddef>

#include "gamedata/results/EventResult.h"
#include "gamedata/results/LapResults.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ItemResults::GetMetadata() {
  // The 4 is the number of properties the lambda adds; the classes below keep the same match, so
  // raise the number together with a new property. kNotCreatable fits the pure virtual methods,
  // since a plain ItemResults cannot be constructed. m_DidNotFinish and m_Disconnected are not
  // reflected, although the bit stream carries them.
  return DescribeClass<ItemResults, 4, kNotCreatable>(
      {"GameData::ItemResults", nullptr, CObjectId::ValueOfName("ItemResults"), "ClassID"}, [](ClassProperties& p) {
        // GetClassKey goes through the virtual GetClassID, so a Race1 item read through this base
        // property still gives the id of its own class.
        p.AddGetter<GUInt64, ItemResults>("ClassID", &ItemResults::GetClassKey);
        // A narrower view of the member that the next property exposes whole: just the id inside
        // m_Participant.
        p.AddGetter<CObjectId, ItemResults>("ParticipantHashId", &ItemResults::GetParticipantHashId);
        p.Add<ParticipantId>("ParticipantHash", offsetof(ItemResults, m_Participant), sizeof(ParticipantId));
        p.Add<GBool>("Static", offsetof(ItemResults, m_bStatic), sizeof(GBool));
      });
}

KIV::Metadata::Class* QuickRaceItemResults::GetMetadata() {
  using T = QuickRaceItemResults;
  // The parent's GetMetadata runs as an argument, so ItemResults is described before this class
  // whatever the order of calls. It runs again for its other direct children and must bear
  // repeated calls. The id is made from the bare class name, while the reflected name carries the
  // namespace.
  return DescribeClass<T, 9>(
      {"GameData::QuickRaceItemResults", ItemResults::GetMetadata(), CObjectId::ValueOfName("QuickRaceItemResults")},
      [](ClassProperties& p) {
        // Offsets count from the start of T, inherited members included. The size comes from the
        // reflected type, not from the member, so changing a member's type means changing its G
        // type as well.
        p.Add<GReal>("TotalTime", offsetof(T, TotalTime), sizeof(GReal));
        p.Add<GReal>("BestLapTime", offsetof(T, BestLapTime), sizeof(GReal));
        p.Add<GInt>("Position", offsetof(T, Position), sizeof(GInt));
        p.Add<GBool>("Retired", offsetof(T, Retired), sizeof(GBool));
        p.Add<GInt>("LapsDone", offsetof(T, LapsDone), sizeof(GInt));
        p.Add<GBool>("UsedFastForward", offsetof(T, UsedFastForward), sizeof(GBool));
        p.Add<GBool>("IsTimeValid", offsetof(T, IsTimeValid), sizeof(GBool));
        p.Add<GBool>("BlackFlag", offsetof(T, BlackFlag), sizeof(GBool));
        p.Add<GBool>("TechProblemOccurred", offsetof(T, TechProblemOccurred), sizeof(GBool));
      });
}

KIV::Metadata::Class* Race1ItemResults::GetMetadata() {
  using T = Race1ItemResults;
  // The parent supplies the nine race properties, so only FakeData is added here; it holds no
  // result. Race1 and Race2 differ in their names and ids alone.
  return DescribeClass<T, 1>(
      {"GameData::Race1ItemResults", QuickRaceItemResults::GetMetadata(), CObjectId::ValueOfName("Race1ItemResults")},
      [](ClassProperties& p) { p.Add<GChar[1]>("FakeData", offsetof(T, FakeData), sizeof(char)); });
}

KIV::Metadata::Class* Race2ItemResults::GetMetadata() {
  using T = Race2ItemResults;
  return DescribeClass<T, 1>(
      {"GameData::Race2ItemResults", QuickRaceItemResults::GetMetadata(), CObjectId::ValueOfName("Race2ItemResults")},
      [](ClassProperties& p) { p.Add<GChar[1]>("FakeData", offsetof(T, FakeData), sizeof(char)); });
}

KIV::Metadata::Class* BaseQualifyingItemResults::GetMetadata() {
  using T = BaseQualifyingItemResults;
  return DescribeClass<T, 2>({"GameData::BaseQualifyingItemResults", ItemResults::GetMetadata(),
                              CObjectId::ValueOfName("BaseQualifyingItemResults")},
                             [](ClassProperties& p) {
                               p.Add<GReal>("BestLapTime", offsetof(T, BestLapTime), sizeof(GReal));
                               p.Add<GBool>("BlackFlag", offsetof(T, BlackFlag), sizeof(GBool));
                             });
}

KIV::Metadata::Class* UniqueQualifyingItemResults::GetMetadata() {
  using T = UniqueQualifyingItemResults;
  // Properties add up along the parent chain: 1 here, 2 from BaseQualifyingItemResults and 4 from
  // ItemResults make 7. Repeating an inherited one here would describe the same member twice.
  return DescribeClass<T, 1>(
      {"GameData::UniqueQualifyingItemResults", BaseQualifyingItemResults::GetMetadata(),
       CObjectId::ValueOfName("UniqueQualifyingItemResults")},
      [](ClassProperties& p) { p.Add<GChar[1]>("FakeData", offsetof(T, FakeData), sizeof(char)); });
}

KIV::Metadata::Class* BaseFreeRaceItemResults::GetMetadata() {
  using T = BaseFreeRaceItemResults;
  return DescribeClass<T, 2>({"GameData::BaseFreeRaceItemResults", ItemResults::GetMetadata(),
                              CObjectId::ValueOfName("BaseFreeRaceItemResults")},
                             [](ClassProperties& p) {
                               // This kind keeps the member's prefix in the reflected name, so a
                               // lookup by name needs m_fBestLapTime here and BestLapTime for the
                               // race, qualifying and time attack kinds.
                               p.Add<GReal>("m_fBestLapTime", offsetof(T, m_fBestLapTime), sizeof(GReal));
                               p.Add<GBool>("BlackFlag", offsetof(T, BlackFlag), sizeof(GBool));
                             });
}

KIV::Metadata::Class* FreePracticeItemResults::GetMetadata() {
  using T = FreePracticeItemResults;
  return DescribeClass<T, 1>(
      {"GameData::FreePracticeItemResults", BaseFreeRaceItemResults::GetMetadata(),
       CObjectId::ValueOfName("FreePracticeItemResults")},
      [](ClassProperties& p) { p.Add<GChar[1]>("FakeData", offsetof(T, FakeData), sizeof(char)); });
}

KIV::Metadata::Class* TimeAttackItemResults::GetMetadata() {
  using T = TimeAttackItemResults;
  return DescribeClass<T, 2>(
      {"GameData::TimeAttackItemResults", ItemResults::GetMetadata(), CObjectId::ValueOfName("TimeAttackItemResults")},
      [](ClassProperties& p) {
        p.Add<GReal>("BestLapTime", offsetof(T, BestLapTime), sizeof(GReal));
        p.Add<GInt>("LapsDone", offsetof(T, LapsDone), sizeof(GInt));
      });
}

KIV::Metadata::Class* ChampItemResults::GetMetadata() {
  using T = ChampItemResults;
  // ChampPoints is unsigned in the item but reflected as GInt, which relies on both having the
  // same width.
  return DescribeClass<T, 1>(
      {"GameData::ChampItemResults", ItemResults::GetMetadata(), CObjectId::ValueOfName("ChampItemResults")},
      [](ClassProperties& p) { p.Add<GInt>("ChampPoints", offsetof(T, ChampPoints), sizeof(GInt)); });
}

KIV::Metadata::Class* WeekendItemResults::GetMetadata() {
  using T = WeekendItemResults;
  return DescribeClass<T, 2>(
      {"GameData::WeekendItemResults", ItemResults::GetMetadata(), CObjectId::ValueOfName("WeekendItemResults")},
      [](ClassProperties& p) {
        // Two types are given because they differ: GInt as the reflected element, uint32 as the
        // stored one. The size is that of the array object, not of its elements.
        p.AddArray<GInt, KIV::uint32>("Points", offsetof(T, Points), sizeof(KIV::CGrowableArray<KIV::uint32>));
        p.Add<GInt>("CurrentPointsIndex", offsetof(T, CurrentPointsIndex), sizeof(GInt));
      });
}

KIV::Metadata::Class* EventResult::GetMetadata() {
  return DescribeClass<EventResult, 2>({"GameData::EventResult"}, [](ClassProperties& p) {
    // The elements are pointers to an abstract base, so one list can mix kinds, and the ClassID
    // getter tells which kind an element is. The owned flag marks the items as belonging to the
    // event result.
    p.AddArray<ItemResults*>("Results", offsetof(EventResult, m_Results), sizeof(KIV::CGrowableArray<ItemResults*>),
                             false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GUInt8>("usedItems", offsetof(EventResult, m_usedItems), sizeof(GUInt8));
  });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* SectorTime::GetMetadata() {
  // SectorTime and LapResults have no virtual methods, so they sit after the diagnostic pop. They
  // also give neither a parent nor an id, only a name.
  return DescribeClass<SectorTime, 1>({"GameData::SectorTime"}, [](ClassProperties& p) {
    // Bound to the member by offset, not through Set, so Set's mapping of 0 or a negative time to
    // -1 is not part of this property.
    p.Add<GReal>("SectorTime", offsetof(SectorTime, m_SectorTime), sizeof(GReal));
  });
}

KIV::Metadata::Class* LapResults::GetMetadata() {
  return DescribeClass<LapResults, 3>({"GameData::LapResults"}, [](ClassProperties& p) {
    p.Add<GInt>("NumOfSectors", offsetof(LapResults, NumOfSectors), sizeof(GInt));
    p.Add<GReal>("TotalLapTime", offsetof(LapResults, TotalLapTime), sizeof(GReal));
    p.AddArray<SectorTime>("SectorTime", offsetof(LapResults, m_SectorTime), sizeof(KIV::CGrowableArray<SectorTime>),
                           false);
  });
}

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_ResultClasses[];
// The calls in this initializer build the classes during static initialization. Ids come from
// ValueOfName and not from the s_ClassID objects, which are defined in another source file and
// might not be constructed yet. Parents are pulled in by their children, so the order of entries
// is free, but a new class needs an entry to be built at startup. The extern declaration gives the
// const array external linkage, which it would otherwise lack.
const KIV::Metadata::Class* const g_ResultClasses[] = {
    ItemResults::GetMetadata(),          QuickRaceItemResults::GetMetadata(),  Race1ItemResults::GetMetadata(),
    Race2ItemResults::GetMetadata(),     BaseQualifyingItemResults::GetMetadata(),
    UniqueQualifyingItemResults::GetMetadata(), BaseFreeRaceItemResults::GetMetadata(),
    FreePracticeItemResults::GetMetadata(), TimeAttackItemResults::GetMetadata(), ChampItemResults::GetMetadata(),
    WeekendItemResults::GetMetadata(),   EventResult::GetMetadata(),           SectorTime::GetMetadata(),
    LapResults::GetMetadata()};

}  // namespace GameData
