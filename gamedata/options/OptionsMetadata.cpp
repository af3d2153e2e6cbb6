// The reflected classes of the race options, the player choice and the menus' selections. Member
// names are the save fields; their order is the order in which saves visit them.
#include <cstddef>

#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The player choice is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceOptions::GetMetadata() {
  using T = RaceOptions;
  // The 12 equals the number of Add calls in the body, and every description in this file pairs
  // the two that way, so a field added or removed here means changing the count with it.
  return DescribeClass<T, 12>({"GameData::RaceOptions"}, [](ClassProperties& p) {
    // Each entry ties a saved name to a place in the object. The offset follows a member that
    // moves, but the type and, for most entries, the size are spelled out by hand: a member whose
    // type changes in the header must be changed here too, or it is described with the old type
    // and width.
    p.Add<GBool>("TractionHelp", offsetof(T, TractionHelp), sizeof(GBool));
    p.Add<GBool>("ESC", offsetof(T, ESC), sizeof(GBool));
    p.Add<GInt>("AiDifficulty", offsetof(T, AiDifficulty), sizeof(GInt));
    p.Add<GReal>("RaceLengthPercentage", offsetof(T, RaceLengthPercentage), sizeof(GReal));
    p.Add<CObjectId>("WeekendSession", offsetof(T, WeekendSession), sizeof(CObjectId));
    p.Add<CObjectId>("WeatherCondition", offsetof(T, WeatherCondition), sizeof(CObjectId));
    p.Add<CObjectId>("BikeDamage", offsetof(T, BikeDamage), sizeof(CObjectId));
    p.Add<CObjectId>("TechProblem", offsetof(T, TechProblem), sizeof(CObjectId));
    p.Add<GBool>("TyreWear", offsetof(T, TyreWear), sizeof(GBool));
    p.Add<GInt>("RewindsCount", offsetof(T, RewindsCount), sizeof(GInt));
    p.Add<GBool>("DisciplinaryFlags", offsetof(T, DisciplinaryFlags), sizeof(GBool));
    p.Add<GBool>("CollisionsEnabled", offsetof(T, CollisionsEnabled), sizeof(GBool));
  });
}

// Nine fields carry the same names and types as in RaceOptions. TractionHelp, ESC and
// CollisionsEnabled are absent, LapsCount and ForceLaps are added: 12 - 3 + 2 gives the 11 below.
// The two lists are written out separately, so a change to a shared field has to be made in both.
KIV::Metadata::Class* RaceOptionsSettings::GetMetadata() {
  using T = RaceOptionsSettings;
  return DescribeClass<T, 11>({"GameData::RaceOptionsSettings"}, [](ClassProperties& p) {
    p.Add<GInt>("AiDifficulty", offsetof(T, AiDifficulty), sizeof(GInt));
    p.Add<GReal>("RaceLengthPercentage", offsetof(T, RaceLengthPercentage), sizeof(GReal));
    p.Add<CObjectId>("WeekendSession", offsetof(T, WeekendSession), sizeof(CObjectId));
    p.Add<CObjectId>("WeatherCondition", offsetof(T, WeatherCondition), sizeof(CObjectId));
    p.Add<CObjectId>("BikeDamage", offsetof(T, BikeDamage), sizeof(CObjectId));
    p.Add<CObjectId>("TechProblem", offsetof(T, TechProblem), sizeof(CObjectId));
    p.Add<GBool>("TyreWear", offsetof(T, TyreWear), sizeof(GBool));
    p.Add<GInt>("RewindsCount", offsetof(T, RewindsCount), sizeof(GInt));
    p.Add<GBool>("DisciplinaryFlags", offsetof(T, DisciplinaryFlags), sizeof(GBool));
    p.Add<GInt>("LapsCount", offsetof(T, LapsCount), sizeof(GInt));
    p.Add<GBool>("ForceLaps", offsetof(T, ForceLaps), sizeof(GBool));
  });
}

KIV::Metadata::Class* RaceOptionsContextSettingsSet::RaceOptionsContextSettings::GetMetadata() {
  using T = RaceOptionsContextSettings;
  // The name string is written with both enclosing scopes, as the type is nested in
  // RaceOptionsContextSettingsSet.
  return DescribeClass<T, 2>({"GameData::RaceOptionsContextSettingsSet::RaceOptionsContextSettings"},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("ContextId", offsetof(T, ContextId), sizeof(CObjectId));
                               // The type needs its GameData:: qualifier: the member has the same
                               // name, and inside this class the bare name finds the member
                               // instead of the type. The settings go in as one nested property,
                               // so the count is 2 however many fields RaceOptionsSettings has.
                               p.Add<GameData::RaceOptionsSettings>("RaceOptionsSettings", offsetof(T, RaceOptionsSettings),
                                                                    sizeof(GameData::RaceOptionsSettings));
                             });
}

KIV::Metadata::Class* RaceOptionsContextSettingsSet::GetMetadata() {
  using T = RaceOptionsContextSettingsSet;
  return DescribeClass<T, 1>({"GameData::RaceOptionsContextSettingsSet"}, [](ClassProperties& p) {
    // The whole array is a single property, hence the count of 1. The size passed is that of the
    // complete member, not of one element, so it follows the array's declared length without an
    // edit here.
    p.AddArray<RaceOptionsContextSettings>("RaceOptionsContextSettingsArray", offsetof(T, RaceOptionsContextSettingsArray),
                                           sizeof(T::RaceOptionsContextSettingsArray));
  });
}

KIV::Metadata::Class* ParticipantStartingPos::GetMetadata() {
  using T = ParticipantStartingPos;
  return DescribeClass<T, 2>({"GameData::ParticipantStartingPos"}, [](ClassProperties& p) {
    // The string is the saved name and the offset uses the member's name. Renaming the member
    // alone would keep the field's saved name; altering the spelling of the string would change
    // it.
    p.Add<CObjectId>("Partecipant", offsetof(T, Partecipant), sizeof(CObjectId));
    p.Add<GInt>("Pos", offsetof(T, Pos), sizeof(GInt));
  });
}

KIV::Metadata::Class* PlayerChoice::GetMetadata() {
  using T = PlayerChoice;
  return DescribeClass<T, 10>({"GameData::PlayerChoice"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CategoryId", offsetof(T, CategoryId), sizeof(CObjectId));
    p.Add<CObjectId>("RosterId", offsetof(T, RosterId), sizeof(CObjectId));
    // The size is taken from the member itself, unlike the other ids of this class, so it stays
    // right even where the member is larger than a single CObjectId.
    p.Add<CObjectId>("PilotId", offsetof(T, PilotId), sizeof(T::PilotId));
    p.Add<CObjectId>("TrackId", offsetof(T, TrackId), sizeof(CObjectId));
    p.Add<GInt>("NumPlayers", offsetof(T, NumPlayers), sizeof(GInt));
    p.Add<CObjectId>("WeekendId", offsetof(T, WeekendId), sizeof(CObjectId));
    p.Add<CObjectId>("ChampionshipId", offsetof(T, ChampionshipId), sizeof(CObjectId));
    p.Add<CObjectId>("CurrentWeather", offsetof(T, CurrentWeather), sizeof(CObjectId));
    p.Add<CObjectId>("CurrentWeekendSessionId", offsetof(T, CurrentWeekendSessionId), sizeof(CObjectId));
    p.Add<CObjectId>("WeekendSessionSequenceId", offsetof(T, WeekendSessionSequenceId), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* UIPlayerSelections::GetMetadata() {
  using T = UIPlayerSelections;
  // ChampConfig counts once among the 12, whatever its length.
  return DescribeClass<T, 12>({"GameData::UIPlayerSelections"}, [](ClassProperties& p) {
    p.Add<CObjectId>("QuickRaceCategoryId", offsetof(T, QuickRaceCategoryId), sizeof(CObjectId));
    p.Add<CObjectId>("ChampionshipCategoryId", offsetof(T, ChampionshipCategoryId), sizeof(CObjectId));
    p.Add<CObjectId>("OLCategoryId", offsetof(T, OLCategoryId), sizeof(CObjectId));
    p.Add<CObjectId>("ZE1PilotId", offsetof(T, ZE1PilotId), sizeof(CObjectId));
    p.Add<CObjectId>("ZE2PilotId", offsetof(T, ZE2PilotId), sizeof(CObjectId));
    p.Add<CObjectId>("ZE1TeamId", offsetof(T, ZE1TeamId), sizeof(CObjectId));
    p.Add<CObjectId>("ZE2TeamId", offsetof(T, ZE2TeamId), sizeof(CObjectId));
    p.Add<CObjectId>("TrackId", offsetof(T, TrackId), sizeof(CObjectId));
    p.Add<CObjectId>("OLTrackId", offsetof(T, OLTrackId), sizeof(CObjectId));
    // The array is described at its full declared size; ChampTrackCount is a separate integer
    // property after it, and nothing here ties the two together.
    p.AddArray<CObjectId>("ChampConfig", offsetof(T, ChampConfig), sizeof(T::ChampConfig));
    p.Add<GInt>("ChampTrackCount", offsetof(T, ChampTrackCount), sizeof(GInt));
    p.Add<CObjectId>("OLGameModeId", offsetof(T, OLGameModeId), sizeof(CObjectId));
  });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_OptionClasses[];
// The preceding extern declaration gives this const array external linkage, which a const at
// namespace scope otherwise lacks. Its initialisers run from left to right, so RaceOptionsSettings
// is asked for before the context entry that contains it, and that entry before the set holding
// the array of them. A new reflected class of this file needs a line here to be built along with
// the others.
const KIV::Metadata::Class* const g_OptionClasses[] = {
    RaceOptions::GetMetadata(),
    RaceOptionsSettings::GetMetadata(),
    RaceOptionsContextSettingsSet::RaceOptionsContextSettings::GetMetadata(),
    RaceOptionsContextSettingsSet::GetMetadata(),
    ParticipantStartingPos::GetMetadata(),
    PlayerChoice::GetMetadata(),
    UIPlayerSelections::GetMetadata()};

}  // namespace GameData
