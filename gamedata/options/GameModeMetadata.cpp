// The reflected descriptions of the game-mode configurations, with the actions the save system runs.
#include <cstddef>

#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The configurations are not standard-layout; g++ gives their member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The properties every offline game-mode configuration starts with, in their order.
template <class T>
KIV::Metadata::Property* AddCommonProperties(KIV::Metadata::Property* p) {
  // The eight calls each fill the entry at p and step past it, and the returned pointer lets the
  // caller append its own properties behind them. A property added here also needs one more place
  // in the s_properties table of each caller, since nothing checks p against the end.
  MakeProperty<GUInt8[T::kSafeBufferSize]>(*p++, "SafeBuffer", offsetof(T, SafeBuffer), sizeof(T::SafeBuffer), false);
  MakeProperty<GBool>(*p++, "IsStarted", offsetof(T, IsStarted), sizeof(GBool), false);
  MakeProperty<PlayerChoice>(*p++, "PlayerChoice", offsetof(T, m_PlayerChoice), sizeof(PlayerChoice), false);
  MakeProperty<WeatherConditions>(*p++, "WeatherConditions", offsetof(T, m_WeatherConditions), sizeof(WeatherConditions),
                                  false);
  MakeProperty<ParticipantsList>(*p++, "ParticipantsList", offsetof(T, ParticipantsList_), sizeof(ParticipantsList), false);
  MakeProperty<Options*>(*p++, "m_pOptions", offsetof(T, m_pOptions), sizeof(void*), false);
  MakeProperty<RaceOptions>(*p++, "m_oRaceOptions", offsetof(T, m_oRaceOptions), sizeof(RaceOptions), false);
  MakeProperty<EventPool>(*p++, "m_oEventPool", offsetof(T, m_oEventPool), sizeof(EventPool), false);
  return p;
}

// Builds the class description on the first call and returns the address of the same static object
// on each later one. The statics are local to the function, so they are constructed when first
// asked for, which lets g_GameModeClasses call this while it is itself being initialised.
KIV::Metadata::Class* QuickRaceConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // Declared ahead of the other statics and held until the function returns, so the guard spans
  // both their construction and the filling of the table.
  const KIV::Metadata::BuildGuard build(s_built);
  using T = QuickRaceConfig;
  static KIV::Metadata::ActionImpl<T> s_postLoad("OnPostLoad", &T::OnPostLoad);
  static KIV::Metadata::ActionImpl<T> s_preSave("OnPreSave", &T::OnPreSave);
  // The count given to s_actions must match this list, here 2.
  static const KIV::Metadata::Action* const s_list[] = {&s_postLoad, &s_preSave};
  static KIV::Metadata::ActionContainer<T> s_actions(s_list, 2);
  // Constructed without properties, because their table is filled further down; SetProperties
  // attaches it in the guarded block.
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::QuickRaceConfig", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // Eight common properties plus the three below make 11.
  static KIV::Metadata::Property s_properties[11];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    p = AddCommonProperties<T>(p);
    // Described as a WeekendContainer pointer, while the field is declared as EventContainer*; the
    // size is that of a pointer either way.
    MakeProperty<WeekendContainer*>(*p++, "m_pWeekendContainer", offsetof(T, m_pWeekendContainer), sizeof(void*), false);
    MakeProperty<EventResult>(*p++, "m_oWeekendResults", offsetof(T, m_oWeekendResults), sizeof(EventResult), false);
    // The element type is named here, while the size is that of the whole StartingGrid object and
    // not of one slot.
    MakeArrayProperty<ParticipantStartingPos>(*p++, "StartingGridPos", offsetof(T, StartingGridPos),
                                              sizeof(StartingGrid), false);
    // The count comes from how far p has moved, here 8 + 3 = 11, so it follows the calls above
    // without being kept by hand.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

// Lists the inherited members itself, with offsets taken in RealEventsConfig, and does not use
// AddCommonProperties, which would start with SafeBuffer. Neither SafeBuffer nor StartingGridPos
// is described, so this mode has no grid in its description and registers no "OnPreSave" action.
KIV::Metadata::Class* RealEventsConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using T = RealEventsConfig;
  // The action keeps the name "OnPostLoad" but is bound to OnRealEventsPostLoad, which does
  // nothing except hand the options to the containers.
  static KIV::Metadata::ActionImpl<T> s_postLoad("OnPostLoad", &T::OnRealEventsPostLoad);
  static const KIV::Metadata::Action* const s_list[] = {&s_postLoad};
  static KIV::Metadata::ActionContainer<T> s_actions(s_list, 1);
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::RealEventsConfig", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // One place for each of the nine properties below.
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GBool>(*p++, "IsStarted", offsetof(T, IsStarted), sizeof(GBool), false);
    MakeProperty<PlayerChoice>(*p++, "PlayerChoice", offsetof(T, m_PlayerChoice), sizeof(PlayerChoice), false);
    MakeProperty<WeatherConditions>(*p++, "WeatherConditions", offsetof(T, m_WeatherConditions), sizeof(WeatherConditions),
                                    false);
    MakeProperty<ParticipantsList>(*p++, "ParticipantsList", offsetof(T, ParticipantsList_), sizeof(ParticipantsList), false);
    MakeProperty<Options*>(*p++, "m_pOptions", offsetof(T, m_pOptions), sizeof(void*), false);
    MakeProperty<RaceOptions>(*p++, "m_oRaceOptions", offsetof(T, m_oRaceOptions), sizeof(RaceOptions), false);
    MakeProperty<EventPool>(*p++, "m_oEventPool", offsetof(T, m_oEventPool), sizeof(EventPool), false);
    MakeProperty<WeekendContainer*>(*p++, "m_pWeekendContainer", offsetof(T, m_pWeekendContainer), sizeof(void*), false);
    MakeProperty<EventResult>(*p++, "m_oWeekendResults", offsetof(T, m_oWeekendResults), sizeof(EventResult), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

// Built like the quick race's description, with the championship container, its configuration, the
// results and the roster add-on behind the common part. Members such as m_Progress,
// m_EventConfigPath and m_pInRaceResults are not described, so code that goes by this description
// does not see them.
KIV::Metadata::Class* ChampionshipConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using T = ChampionshipConfig;
  static KIV::Metadata::ActionImpl<T> s_postLoad("OnPostLoad", &T::OnPostLoad);
  static KIV::Metadata::ActionImpl<T> s_preSave("OnPreSave", &T::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_postLoad, &s_preSave};
  static KIV::Metadata::ActionContainer<T> s_actions(s_list, 2);
  static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, "GameData::ChampionshipConfig", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // Eight common properties plus the four below make 12.
  static KIV::Metadata::Property s_properties[12];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    p = AddCommonProperties<T>(p);
    MakeProperty<ChampionshipContainer*>(*p++, "m_pChampionshipContainer", offsetof(T, m_pChampionshipContainer),
                                         sizeof(void*), false);
    MakeProperty<ChampionshipContainer::Config>(*p++, "m_oChampionshipContainerConfig",
                                                offsetof(T, m_oChampionshipContainerConfig),
                                                sizeof(ChampionshipContainer::Config), false);
    MakeProperty<EventResult>(*p++, "m_oChampResult", offsetof(T, m_oChampResult), sizeof(EventResult), false);
    MakeProperty<DynamicRosterAddon>(*p++, "m_DynamicRosterAddon", offsetof(T, m_DynamicRosterAddon),
                                     sizeof(DynamicRosterAddon), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#pragma GCC diagnostic pop

// A const object at namespace scope has internal linkage by default; this earlier extern
// declaration gives the table external linkage, so that other translation units can refer to it.
extern const KIV::Metadata::Class* const g_GameModeClasses[];
// Initialising the table calls the three GetMetadata functions, so the descriptions are built
// during static initialisation at the latest. TimeAttackConfig has no GetMetadata and therefore no
// entry.
const KIV::Metadata::Class* const g_GameModeClasses[] = {
    QuickRaceConfig::GetMetadata(), RealEventsConfig::GetMetadata(), ChampionshipConfig::GetMetadata()};

}  // namespace GameData
