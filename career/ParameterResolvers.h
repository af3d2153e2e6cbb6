#pragma once
// The resolvers of the career news' text parameters: one object per text-parameter record (the
// record's key is its id, its Resolver names the class). Each puts one value into a news text under
// the placeholder name, the record's Value_Val, and leaves it unset when a module or record on the way
// is missing. Modules are found through the module handler the text-news manager hands on.
#include "career/TextNews.h"
#include "genericlib/text/TextEntry.h"

class ICareerDynamicQueriesModule;
class ICareerSeasonInfoModule;
class IMyZEProfile;

namespace GameData {
class CareerSeasonEventInfo;
}

namespace TextNews {

class BaseParameterResolver : public IParameterResolver {
 public:
  explicit BaseParameterResolver(const CObjectId& id) : m_Id(id) {}
  const CObjectId& GetId() const override { return m_Id; }
  void Init(const IDataProxy* proxy) override { m_pProxy = proxy; }
  void SetModuleHandler(IModuleHandler* handler) override { m_pModuleHandler = handler; }

 protected:
  CObjectId m_Id;
  IModuleHandler* m_pModuleHandler = nullptr;
  const IDataProxy* m_pProxy = nullptr;
};

// The readings of the placeholder text (empty without proxy or record).
class CareerParameterResolver : public BaseParameterResolver {
 public:
  using BaseParameterResolver::BaseParameterResolver;

  const char* GetPlaceholder() const;
  // The whole placeholder as the parameter's name.
  TextLib::TextEntry::ParamName GetPlaceholderName() const;
  // Its third character: 1 is "MX1", 2 "MX2"; anything else, and a shorter text, the null id.
  CObjectId GetCategory() const;
  // The number after its first "_R", less one (the race from 0); 0 without "_R".
  KIV::int32 GetRace() const;
  // Its last two characters as a number, less one (the position from 0); 0 for a shorter text.
  KIV::int32 GetPosition() const;

  // What the resolvers share (also the helpers that fill one kind of rider text).
  // The profile module of the handler, null without either.
  IMyZEProfile* FindProfile() const;
  ICareerSeasonInfoModule* FindSeason() const;
  ICareerDynamicQueriesModule* FindQueries() const;
  // The player's history entry of the season's event at that index; null for a negative index, a
  // missing module or no entry.
  GameData::CareerSeasonEventInfo* FindEventInfo(KIV::int32 eventIndex) const;
  // The weekend at that index of the season's events; the null id when there is none.
  CObjectId FindEventWeekend(KIV::int32 eventIndex) const;
  // The last ended event at or before the index; -1 when none (or no queries module).
  KIV::int32 FindLastEndedEvent(KIV::int32 eventIndex) const;
  void SetText(TextLib::TextEntry& text, const TextLib::TextEntry& value) const;
  void SetText(TextLib::TextEntry& text, const char16_t* value) const;
  void SetNumber(TextLib::TextEntry& text, KIV::uint32 value) const;
};

// The texts of the riders the resolvers below name: each resolver picks a rider (or a team) and one
// of these puts its surname, complete name, team name, vehicle constructor name or career team
// manager's surname into the text. Nothing for a rider or team the database does not know.
enum class RiderText { kSurname, kName, kTeam, kManufacturer, kTeamManagerSurname };
void SetRiderText(const CareerParameterResolver& resolver, TextLib::TextEntry& text, const CObjectId& riderId,
                  RiderText kind);

class PlayerName : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

class PlayerSurname : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

// The personal manager the profile names, from the database's personal managers.
class PersonalManagerName : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

class PersonalManagerSurname : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

// The resolvers that read the season's history and standings. E is the event the news is made for,
// L the last ended event at or before it; K, R and P the placeholder's category, race and position.
// A position before the first (a placeholder without digits) or past the last entry, a race other
// than the weekend's two, or a missing category leaves the parameter unset.
#define ZEPH_CAREER_RESOLVER(Name)                                      \
  class Name : public CareerParameterResolver {                         \
   public:                                                              \
    using CareerParameterResolver::CareerParameterResolver;             \
    void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override; \
  };
// Tracks of L's and E's weekends: name, preposition name, nation's name.
ZEPH_CAREER_RESOLVER(LastTrackName)
ZEPH_CAREER_RESOLVER(NextTrackName)
ZEPH_CAREER_RESOLVER(AtLastTrackName)
ZEPH_CAREER_RESOLVER(AtNextTrackName)
ZEPH_CAREER_RESOLVER(LastTrackNation)
ZEPH_CAREER_RESOLVER(NextTrackNation)
// The player's team at E (current) and at L (last race): its career manager, name, constructor and
// category; his Grand Prix place and points at L; his team's objective and special opponent at E.
ZEPH_CAREER_RESOLVER(TeamManagerName)
ZEPH_CAREER_RESOLVER(TeamManagerSurname)
ZEPH_CAREER_RESOLVER(PlayerCurrentTeamName)
ZEPH_CAREER_RESOLVER(PlayerLastRaceTeamName)
ZEPH_CAREER_RESOLVER(PlayerCurrentManufacturerName)
ZEPH_CAREER_RESOLVER(PlayerLastRaceManufacturerName)
ZEPH_CAREER_RESOLVER(PlayerCurrentCategory)
ZEPH_CAREER_RESOLVER(PlayerLastGrandPrixPosition)
ZEPH_CAREER_RESOLVER(LastGrandPrixPoints)
ZEPH_CAREER_RESOLVER(PlayerTeamObjective)
ZEPH_CAREER_RESOLVER(SpecialOpponentObjective)
// The rider at Grand Prix place P of L: in the category of the player's team at L, or of K.
ZEPH_CAREER_RESOLVER(LastRacedGPRiderSurnameByPos)
ZEPH_CAREER_RESOLVER(LastGPRiderSurnameByPos)
ZEPH_CAREER_RESOLVER(LastGPRiderTeamByPos)
ZEPH_CAREER_RESOLVER(LastGPRiderManufacturerByPos)
// The rider at place P of race R of K's weekend.
ZEPH_CAREER_RESOLVER(LastRiderSurnameByPosAndRace)
ZEPH_CAREER_RESOLVER(LastRiderTeamByPosAndRace)
ZEPH_CAREER_RESOLVER(LastRiderManufacturerByPosAndRace)
ZEPH_CAREER_RESOLVER(LastRaceWinnerGPPoints)
// The rider at place P of K's standings after E (MX1's for the manager's surname, only when L has
// an entry), his points, and the gap of his points to the leader's in MX1.
ZEPH_CAREER_RESOLVER(RiderSurnameByChampPos)
ZEPH_CAREER_RESOLVER(RiderTeamNameByChampPos)
ZEPH_CAREER_RESOLVER(RiderManufacturerByChampPos)
ZEPH_CAREER_RESOLVER(RiderPointsByChampPos)
ZEPH_CAREER_RESOLVER(RiderTeamManagerByChampPos)
ZEPH_CAREER_RESOLVER(RiderManagerSurnameByChampPos)
ZEPH_CAREER_RESOLVER(PtsGapFromFirstInChamp)
// The best rider of the player's team at E by the career performance levels, the player left out;
// the best rider of the team of E's special opponent, anyone counted.
ZEPH_CAREER_RESOLVER(CurrentTeamMateName)
ZEPH_CAREER_RESOLVER(CurrentTeamMateSurname)
ZEPH_CAREER_RESOLVER(InterestedTeamTopRiderName)
// The name of the team at place P of the teams module's offers of the last transfer window.
ZEPH_CAREER_RESOLVER(InterestedTeamName)
#undef ZEPH_CAREER_RESOLVER

// The classes a text-parameter record's Resolver can name, each with the creator that makes it
// (through the engine allocator) for a record's key.
struct ParameterResolverClass {
  const char* name;
  IParameterResolver* (*create)(const CObjectId& key);
};
const ParameterResolverClass* GetParameterResolverClasses(int& count);

}  // namespace TextNews
