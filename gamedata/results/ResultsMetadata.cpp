// The reflected classes of the item results, the event result and the lap times.
#include <cstddef>

#include "gamedata/results/EventResult.h"
#include "gamedata/results/LapResults.h"
#include "genericlib/meta/MakeProperty.h"

namespace GameData {

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ItemResults::GetMetadata() {
  static KIV::Metadata::ActionContainer<ItemResults> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ItemResults), nullptr, 0, "GameData::ItemResults", nullptr,
                                      CObjectId::ValueOfName("ItemResults"), "ClassID", nullptr, &s_actions);
  static KIV::Metadata::Property s_p[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeGetterProperty<GUInt64, ItemResults>(s_p[0], "ClassID", &ItemResults::GetClassKey, false);
    MakeGetterProperty<CObjectId, ItemResults>(s_p[1], "ParticipantHashId", &ItemResults::GetParticipantHashId, false);
    MakeProperty<ParticipantId>(s_p[2], "ParticipantHash", offsetof(ItemResults, m_Participant), sizeof(ParticipantId), false);
    MakeProperty<GBool>(s_p[3], "Static", offsetof(ItemResults, m_bStatic), sizeof(GBool), false);
    s_class.SetProperties(s_p, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* QuickRaceItemResults::GetMetadata() {
  using T = QuickRaceItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::QuickRaceItemResults", ItemResults::GetMetadata(),
                                      CObjectId::ValueOfName("QuickRaceItemResults"), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[9];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_p[0], "TotalTime", offsetof(T, TotalTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[1], "BestLapTime", offsetof(T, BestLapTime), sizeof(GReal), false);
    MakeProperty<GInt>(s_p[2], "Position", offsetof(T, Position), sizeof(GInt), false);
    MakeProperty<GBool>(s_p[3], "Retired", offsetof(T, Retired), sizeof(GBool), false);
    MakeProperty<GInt>(s_p[4], "LapsDone", offsetof(T, LapsDone), sizeof(GInt), false);
    MakeProperty<GBool>(s_p[5], "UsedFastForward", offsetof(T, UsedFastForward), sizeof(GBool), false);
    MakeProperty<GBool>(s_p[6], "IsTimeValid", offsetof(T, IsTimeValid), sizeof(GBool), false);
    MakeProperty<GBool>(s_p[7], "BlackFlag", offsetof(T, BlackFlag), sizeof(GBool), false);
    MakeProperty<GBool>(s_p[8], "TechProblemOccurred", offsetof(T, TechProblemOccurred), sizeof(GBool), false);
    s_class.SetProperties(s_p, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* Race1ItemResults::GetMetadata() {
  using T = Race1ItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::Race1ItemResults",
                                      QuickRaceItemResults::GetMetadata(), CObjectId::ValueOfName("Race1ItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GChar[1]>(s_p[0], "FakeData", offsetof(T, FakeData), sizeof(char), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* Race2ItemResults::GetMetadata() {
  using T = Race2ItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::Race2ItemResults",
                                      QuickRaceItemResults::GetMetadata(), CObjectId::ValueOfName("Race2ItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GChar[1]>(s_p[0], "FakeData", offsetof(T, FakeData), sizeof(char), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* BaseQualifyingItemResults::GetMetadata() {
  using T = BaseQualifyingItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::BaseQualifyingItemResults",
                                      ItemResults::GetMetadata(), CObjectId::ValueOfName("BaseQualifyingItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_p[0], "BestLapTime", offsetof(T, BestLapTime), sizeof(GReal), false);
    MakeProperty<GBool>(s_p[1], "BlackFlag", offsetof(T, BlackFlag), sizeof(GBool), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* UniqueQualifyingItemResults::GetMetadata() {
  using T = UniqueQualifyingItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::UniqueQualifyingItemResults",
                                      BaseQualifyingItemResults::GetMetadata(), CObjectId::ValueOfName("UniqueQualifyingItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GChar[1]>(s_p[0], "FakeData", offsetof(T, FakeData), sizeof(char), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* BaseFreeRaceItemResults::GetMetadata() {
  using T = BaseFreeRaceItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::BaseFreeRaceItemResults",
                                      ItemResults::GetMetadata(), CObjectId::ValueOfName("BaseFreeRaceItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_p[0], "m_fBestLapTime", offsetof(T, m_fBestLapTime), sizeof(GReal), false);
    MakeProperty<GBool>(s_p[1], "BlackFlag", offsetof(T, BlackFlag), sizeof(GBool), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* FreePracticeItemResults::GetMetadata() {
  using T = FreePracticeItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::FreePracticeItemResults",
                                      BaseFreeRaceItemResults::GetMetadata(), CObjectId::ValueOfName("FreePracticeItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GChar[1]>(s_p[0], "FakeData", offsetof(T, FakeData), sizeof(char), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* TimeAttackItemResults::GetMetadata() {
  using T = TimeAttackItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::TimeAttackItemResults",
                                      ItemResults::GetMetadata(), CObjectId::ValueOfName("TimeAttackItemResults"), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_p[0], "BestLapTime", offsetof(T, BestLapTime), sizeof(GReal), false);
    MakeProperty<GInt>(s_p[1], "LapsDone", offsetof(T, LapsDone), sizeof(GInt), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* ChampItemResults::GetMetadata() {
  using T = ChampItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::ChampItemResults", ItemResults::GetMetadata(),
                                      CObjectId::ValueOfName("ChampItemResults"), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GInt>(s_p[0], "ChampPoints", offsetof(T, ChampPoints), sizeof(GInt), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* WeekendItemResults::GetMetadata() {
  using T = WeekendItemResults;
  static KIV::Metadata::ActionContainer<T> s_actions;
  static KIV::Metadata::InstancerImpl<T> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::WeekendItemResults", ItemResults::GetMetadata(),
                                      CObjectId::ValueOfName("WeekendItemResults"), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeArrayProperty<GInt, KIV::uint32>(s_p[0], "Points", offsetof(T, Points), sizeof(KIV::CGrowableArray<KIV::uint32>), false);
    MakeProperty<GInt>(s_p[1], "CurrentPointsIndex", offsetof(T, CurrentPointsIndex), sizeof(GInt), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* EventResult::GetMetadata() {
  static KIV::Metadata::ActionContainer<EventResult> s_actions;
  static KIV::Metadata::InstancerImpl<EventResult> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(EventResult), nullptr, 0, "GameData::EventResult", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeArrayProperty<ItemResults*>(s_p[0], "Results", offsetof(EventResult, m_Results),
                                    sizeof(KIV::CGrowableArray<ItemResults*>), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeProperty<GUInt8>(s_p[1], "usedItems", offsetof(EventResult, m_usedItems), sizeof(GUInt8), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* SectorTime::GetMetadata() {
  static KIV::Metadata::ActionContainer<SectorTime> s_actions;
  static KIV::Metadata::InstancerImpl<SectorTime> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(SectorTime), nullptr, 0, "GameData::SectorTime", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_p[0], "SectorTime", offsetof(SectorTime, m_SectorTime), sizeof(GReal), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* LapResults::GetMetadata() {
  static KIV::Metadata::ActionContainer<LapResults> s_actions;
  static KIV::Metadata::InstancerImpl<LapResults> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(LapResults), nullptr, 0, "GameData::LapResults", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_p[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GInt>(s_p[0], "NumOfSectors", offsetof(LapResults, NumOfSectors), sizeof(GInt), false);
    MakeProperty<GReal>(s_p[1], "TotalLapTime", offsetof(LapResults, TotalLapTime), sizeof(GReal), false);
    MakeArrayProperty<SectorTime>(s_p[2], "SectorTime", offsetof(LapResults, m_SectorTime),
                                  sizeof(KIV::CGrowableArray<SectorTime>), false);
    s_class.SetProperties(s_p, 3);
  }
  return &s_class;
}

namespace {
// Built before main, as every reflected class of the game data.
[[maybe_unused]] const KIV::Metadata::Class* const g_ResultClasses[] = {
    ItemResults::GetMetadata(),          QuickRaceItemResults::GetMetadata(),  Race1ItemResults::GetMetadata(),
    Race2ItemResults::GetMetadata(),     BaseQualifyingItemResults::GetMetadata(),
    UniqueQualifyingItemResults::GetMetadata(), BaseFreeRaceItemResults::GetMetadata(),
    FreePracticeItemResults::GetMetadata(), TimeAttackItemResults::GetMetadata(), ChampItemResults::GetMetadata(),
    WeekendItemResults::GetMetadata(),   EventResult::GetMetadata(),           SectorTime::GetMetadata(),
    LapResults::GetMetadata()};
}  // namespace

}  // namespace GameData
