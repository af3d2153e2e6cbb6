// The career news' parameter resolvers on a played season of the sample: each resolver made by its
// class name and asked for its placeholder after the first weekend, while the second is running
// (so the last ended event is not the news' event); placeholders whose category, race or position
// are missing or out of the standings; and a chosen news text resolved word for word.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "career/CareerDataProxy.h"
#include "career/CareerTeamsModule.h"
#include "career/ParameterResolvers.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "db/CareerLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/MemoryHelpers.h"

namespace career_resolver_tests {

using careerplay::Career;
using careerplay::kMX1;
using careerplay::kMX2;

// Every parameter asked for has the placeholder the test gives it.
struct PlaceholderProxy : public TextNews::CareerDataProxy {
  // GetParameterValue hands out a pointer into this string, so it must be set before the resolver
  // asks and stay unchanged while the resolver uses it. The id asked for is ignored.
  std::string value;
  const char* GetParameterValue(const CObjectId&) const override { return value.c_str(); }
};

// Stands for a parameter the resolver did not add at all, which differs from one added with an
// empty text. The helpers' "<no ...>" markers are kept apart from it, because they mean that the
// test's own lookup failed.
constexpr const char16_t* kUnset = u"<unset>";

// Resolve runs the resolver under test; the other helpers work out the expected text straight from
// the records, so the two sides of a comparison come by different routes.
class ParameterResolverTest : public careerplay::CareerPlayTest {
 protected:
  // The value the resolver of that class puts under its placeholder for event E, as shown.
  std::u16string Resolve(Career& career, const char* resolverClass, const char* placeholder, KIV::int32 eventIndex) {
    int count = 0;
    const TextNews::ParameterResolverClass* classes = TextNews::GetParameterResolverClasses(count);
    TextNews::IParameterResolver* resolver = nullptr;
    for (int i = 0; i < count && resolver == nullptr; ++i) {
      // The table is searched by name and the first match is created. The id given to it is
      // arbitrary, as the proxy answers any id with the same placeholder.
      if (std::string(classes[i].name) == resolverClass) resolver = classes[i].create(CObjectId("PAR"));
    }
    if (resolver == nullptr) return u"<no class>";
    PlaceholderProxy proxy;
    proxy.value = placeholder;
    // The order counts: the resolver gets the career's modules first, then the proxy that holds
    // its placeholder, and only then is it asked to resolve.
    resolver->SetModuleHandler(&career.controller);
    resolver->Init(&proxy);
    TextLib::TextEntry text;
    resolver->Resolve(eventIndex, text);
    // The resolver is freed before the text is read, so the parameters it adds must not point back
    // into it.
    MemDelete(resolver);
    const TextLib::TextEntry::ParamName name(KIV::TString<char16_t>::FromNarrow(placeholder));
    for (const TextLib::TextEntry::Param& param : text.GetParams()) {
      if (!(param.name == name)) continue;
      // A parameter holds either a reference, the key and row of another text that must be looked
      // up to be shown, or the finished text itself, as for numbers.
      if (param.value.kind == TextLib::TextEntry::kParamReference) {
        return Shown(TextLib::TextEntry::FromId(param.value.key, static_cast<KIV::uint16>(param.value.row)));
      }
      return std::u16string(param.value.text.c_str());
    }
    return kUnset;
  }
  std::u16string Surname(const CObjectId& rider) {
    // A missing record gives a marker starting with "<no ". The test searches its expected values
    // for that prefix, so a failed lookup can't pass as a real name.
    const DB::IPilot* pilot = GameData::FindPilot(rider);
    return pilot != nullptr ? Shown(pilot->GetSurname()) : u"<no rider>";
  }
  std::u16string TeamName(const CObjectId& rider) {
    const DB::Team* team = DB::FindTeam(GameData::GetPilotTeamId(rider));
    return team != nullptr ? Shown(team->m_Name) : u"<no team>";
  }
  std::u16string Maker(const CObjectId& rider) {
    const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(rider);
    return maker != nullptr ? Shown(maker->m_Name) : u"<no maker>";
  }
  // A team without a career manager has no surname to give.
  std::u16string ManagerSurname(const CObjectId& rider) {
    const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(GameData::GetPilotTeamId(rider));
    // A missing manager gives kUnset and not a "<no ...>" marker, because here it is a valid
    // outcome: the resolver is then expected to leave the parameter unset.
    return manager != nullptr ? Shown(manager->m_Surname) : kUnset;
  }
  static std::u16string Ordinal(KIV::uint32 n) {
    const KIV::uint32 last = n % 10;
    // 11, 12 and 13 take "th" despite their last digit, also after a hundred: 12 gives "12th" and
    // 111 "111th", but 22 gives "22nd" and 101 "101st".
    const bool teen = n % 100 >= 11 && n % 100 <= 13;
    return Number(n) + (teen || last == 0 || last > 3 ? u"th" : last == 1 ? u"st" : last == 2 ? u"nd" : u"rd");
  }
  static std::u16string Number(KIV::uint32 value) {
    const std::string digits = std::to_string(value);
    // Decimal digits have the same code in both character types, so copying them one by one is a
    // full conversion.
    return std::u16string(digits.begin(), digits.end());
  }
};

// The first weekend played; then, when asked, the second started: E = 1, L = 0.
struct FirstWeekend {
  Career career;
  FirstWeekend() {
    // GoogleTest's fatal assertions can't be used in a constructor, so a failure here is recorded
    // and the test goes on.
    EXPECT_TRUE(career.StartSeason());
    career.PlayNextWeekend();
  }
  // Moves on to the player's next event and then adds its history entry; the other way round the
  // entry would not be the new event's. A null opponent leaves the special opponent as it is.
  void StartSecond(const char* opponent) {
    EXPECT_TRUE(career.NextPlayerEvent());
    EXPECT_TRUE(career.season.AddCurrentEventInfo());
    if (opponent != nullptr) career.season.SetActualSpecialOpponentId(CObjectId(opponent));
  }
};

TEST_F(ParameterResolverTest, EachResolverFillsItsPlaceholderFromThePlayedSeason) {
  struct Case {
    const char* resolver;
    const char* placeholder;
    std::u16string expected;
  };
  FirstWeekend weekend;
  Career& career = weekend.career;
  CareerDynamicQueriesModule& q = career.queries;
  // The queries count races from 0 and the placeholders from 1, so container 0 is the race written
  // R1.
  const ClassID& race1 = q.GetRaceContainerId(0);
  const ClassID& race2 = q.GetRaceContainerId(1);
  // The races of the weekend just ended: the places of its sessions (the player, who skipped them,
  // is first of race 1 and has no rider record here).
  const Case races[] = {
      {"LastRiderSurnameByPosAndRace", "RR1_R1_P02", Surname(q.GetSessionRiderAt(kMX1, 1, race1))},
      {"LastRiderSurnameByPosAndRace", "RR1_R2_P05", Surname(q.GetSessionRiderAt(kMX1, 4, race2))},
      {"LastRiderSurnameByPosAndRace", "RR1_P03", Surname(q.GetSessionRiderAt(kMX1, 2, race1))},
      {"LastRiderTeamByPosAndRace", "RR1_R2_P05", TeamName(q.GetSessionRiderAt(kMX1, 4, race2))},
      {"LastRiderManufacturerByPosAndRace", "RR1_R1_P04", Maker(q.GetSessionRiderAt(kMX1, 3, race1))},
  };
  // Places shift in the same way: "RR1_R2_P05" means category 1, race 2, place 5, and its expected
  // rider is read from race2 at index 4. "RR1_P03" names no race and is checked against race 1.
  for (const Case& c : races) {
    // Stops the test when an expected value is only a marker for a failed lookup, since comparing
    // with it would say nothing about the resolver.
    ASSERT_EQ(c.expected.find(u"<no "), std::u16string::npos) << c.resolver << " " << c.placeholder;
    EXPECT_EQ(Resolve(career, c.resolver, c.placeholder, 0), c.expected) << c.resolver << " " << c.placeholder;
  }

  weekend.StartSecond("PIL_05");
  ASSERT_EQ(career.season.GetCurrentEventIndex(), 2) << "past the MX2 weekend";
  // Looking back from event 2, which is still running, gives event 0. The cases below are all
  // asked for event 2, so the "Last" resolvers must answer with Aldoria and the "Next" ones with
  // Brennland.
  ASSERT_EQ(career.queries.FindEndedEventIndex(2), 0);
  const GameData::CareerSeasonEventInfo* first = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  const GameData::CareerSeasonEventInfo* second = career.season.FindEventInfo(CObjectId("WE_BRENNLAND"));
  // The table below reads positions, points and the objective through both pointers while it is
  // being built, so they have to be valid first.
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Placeholders such as "Track" only name the parameter, while "GP1_POS03" also carries a
  // category and a place, read at index 2. The stored weekend position counts from 0 too, hence
  // the + 1 before the ordinal. Points come from the same season's queries, so the sample can
  // change without new numbers here.
  const Case cases[] = {
      {"LastTrackName", "Track", u"Aldoria Hills"},
      {"NextTrackName", "Track", u"Brennland Quarry"},
      {"AtLastTrackName", "AtTrack", u"at Aldoria Hills"},
      {"AtNextTrackName", "AtTrack", u"at Brennland Quarry"},
      {"LastTrackNation", "Nation", u"Aldoria"},
      {"NextTrackNation", "Nation", u"Brennland"},
      {"TeamManagerName", "Manager", u"Rino"},
      {"TeamManagerSurname", "Manager", u"Castell"},
      {"PlayerCurrentTeamName", "Team", u"Vorta Racing"},
      {"PlayerLastRaceTeamName", "Team", u"Vorta Racing"},
      {"PlayerCurrentManufacturerName", "Maker", u"Vorta"},
      {"PlayerLastRaceManufacturerName", "Maker", u"Vorta"},
      {"PlayerCurrentCategory", "Category", u"MX1"},
      {"PlayerLastGrandPrixPosition", "Place", Ordinal(first->m_uiPlayerWeekendPos + 1)},
      {"LastGrandPrixPoints", "Points", Number(first->GetEventPoints())},
      {"PlayerTeamObjective", "Objective", Number(second->m_uiTeamPointsObjective)},
      // The text of the opponent's own key: the sample gives none, so the marker of a missing text.
      {"SpecialOpponentObjective", "Opponent", Shown(TextLib::TextEntry::FromKey("PIL_05", 0))},
      // Category 1, place 03 of the first weekend's Grand Prix; the player's category for the first.
      {"LastRacedGPRiderSurnameByPos", "GP1_POS03", Surname(q.GetWeekendRiderAt(kMX1, 2, 0))},
      {"LastGPRiderSurnameByPos", "GP1_POS01", Surname(q.GetWeekendRiderAt(kMX1, 0, 0))},
      {"LastGPRiderTeamByPos", "GP1_POS01", TeamName(q.GetWeekendRiderAt(kMX1, 0, 0))},
      {"LastGPRiderManufacturerByPos", "GP1_POS01", Maker(q.GetWeekendRiderAt(kMX1, 0, 0))},
      {"RiderManufacturerByChampPos", "CP1_POS01", Maker(q.GetChampionshipRiderAt(kMX1, 0, 1))},
      {"LastRaceWinnerGPPoints", "WP1", Number(q.GetWeekendPointsAt(kMX1, 0, 0))},
      {"RiderSurnameByChampPos", "CP1_POS02", Surname(q.GetChampionshipRiderAt(kMX1, 1, 1))},
      {"RiderTeamNameByChampPos", "CP1_POS02", TeamName(q.GetChampionshipRiderAt(kMX1, 1, 1))},
      {"RiderPointsByChampPos", "CP1_POS02", Number(q.GetChampionshipPointsAt(kMX1, 1, 1))},
      {"RiderTeamManagerByChampPos", "CP1_POS01", ManagerSurname(q.GetChampionshipRiderAt(kMX1, 0, 1))},
      // Always the MX1 standings, whatever the placeholder's category.
      {"RiderManagerSurnameByChampPos", "CP2_POS01", ManagerSurname(q.GetChampionshipRiderAt(kMX1, 0, 1))},
      {"PtsGapFromFirstInChamp", "GAP_POS03",
       Number(q.GetChampionshipPointsAt(kMX1, 0, 1) - q.GetChampionshipPointsAt(kMX1, 2, 1))},
      {"PtsGapFromFirstInChamp", "GAP_POS01", u"0"},
      // The team's best riders: the player is no team mate of his own.
      {"CurrentTeamMateName", "Mate", u"Arno Vell"},
      {"CurrentTeamMateSurname", "Mate", u"Vell"},
      // The special opponent rides for Kestrel, whose best rider is PIL_04.
      {"InterestedTeamTopRiderName", "Rival", u"Rusk"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.expected.find(u"<no "), std::u16string::npos) << c.resolver << " " << c.placeholder;
    EXPECT_EQ(Resolve(career, c.resolver, c.placeholder, 2), c.expected) << c.resolver << " " << c.placeholder;
  }
}

TEST_F(ParameterResolverTest, APlaceholderOutOfBoundsOrAnEventWithoutHistoryLeavesTheParameterUnset) {
  FirstWeekend weekend;
  Career& career = weekend.career;
  // The bounds are taken from the standings as played, not written as a number, so the cases below
  // sit exactly at the edge whatever the size of the sample's field.
  const int mx1Riders = career.config.m_oCareerSeason.FindChampionshipData(kMX1)->m_oCareerChampResults.GetUsedCount();
  // With three riders or more the second last place is 2 or later, so its case can't fall together
  // with that of the leader.
  ASSERT_GT(mx1Riders, 2);
  const std::string last = "CP1_POS" + std::to_string(mx1Riders);
  // One past the end: with 12 riders, last is "CP1_POS12" and must resolve, while past is
  // "CP1_POS13" and must not.
  const std::string past = "CP1_POS" + std::to_string(mx1Riders + 1);
  struct Case {
    const char* what;
    const char* resolver;
    std::string placeholder;
    KIV::int32 eventIndex;
    // Tells only whether a value must appear; which value it is belongs to the test above.
    bool set;
  };
  // The second weekend is not started here, so event 0 has ended and is the only one with a
  // history entry. The indexes -1 and 5 lie on either side of the season. For the gap the limit is
  // one place earlier than for the other standings: with 12 riders place 11 has a gap and place 12
  // has none.
  const Case cases[] = {
      {"no digits: the place before the first", "RiderSurnameByChampPos", "CP1_POSAB", 0, false},
      {"no digits", "LastGPRiderSurnameByPos", "GP1_POSXY", 0, false},
      {"no digits", "PtsGapFromFirstInChamp", "GAP_XY", 0, false},
      {"no digits", "LastRiderSurnameByPosAndRace", "RR1_R1_PXY", 0, false},
      {"the last of the standings", "RiderSurnameByChampPos", last, 0, true},
      {"past the last", "RiderSurnameByChampPos", past, 0, false},
      {"past the last", "RiderPointsByChampPos", past, 0, false},
      // The gap needs a rider behind the place asked for.
      {"the gap of the second last", "PtsGapFromFirstInChamp", "GAP_POS" + std::to_string(mx1Riders - 1), 0, true},
      {"the gap of the last", "PtsGapFromFirstInChamp", last, 0, false},
      {"a category other than 1 and 2", "RiderSurnameByChampPos", "CP3_POS01", 0, false},
      {"a one-letter placeholder: no category", "LastGPRiderSurnameByPos", "G", 0, false},
      {"race 0", "LastRiderSurnameByPosAndRace", "RR1_R0_P02", 0, false},
      {"race 3 of a two-race weekend", "LastRiderSurnameByPosAndRace", "RR1_R3_P02", 0, false},
      {"no race in the placeholder reads race 1", "LastRiderSurnameByPosAndRace", "RR1_P02", 0, true},
      {"the last ended event at 0 is 0, once it has ended", "LastTrackName", "T", 0, true},
      {"no event before the season", "LastTrackName", "T", -1, false},
      {"no weekend past the season's", "NextTrackName", "T", 5, false},
      {"no history entry past the season's", "PlayerCurrentTeamName", "T", 5, false},
      {"the player's entry of the event", "PlayerCurrentTeamName", "T", 0, true},
      {"no entry for the next event yet", "PlayerCurrentTeamName", "T", 1, false},
      {"no special opponent without a teams module", "SpecialOpponentObjective", "O", 0, false},
      {"no special opponent's team", "InterestedTeamTopRiderName", "R", 0, false},
  };
  for (const Case& c : cases) {
    const std::u16string value = Resolve(career, c.resolver, c.placeholder.c_str(), c.eventIndex);
    // The text found is put in the message, because a wrong result would otherwise show only as
    // true against false.
    EXPECT_EQ(value != kUnset, c.set) << c.what << ": " << c.resolver << " " << c.placeholder << " gave "
                                      << std::string(value.begin(), value.end());
  }
}

TEST_F(ParameterResolverTest, WithoutAnEndedEventOrTheSeasonsModulesTheLastEventsResolversLeaveTheirParameterUnset) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_TRUE(career.season.AddCurrentEventInfo());
  // The first event is running and none has ended, so the search back from 0 gives -1, and the
  // resolvers listed next have no event to read from.
  ASSERT_EQ(career.queries.FindEndedEventIndex(0), -1);
  // All share one placeholder with a valid category and place, "XX1_POS01", so a missing value
  // comes from the missing event and not from a bad position.
  for (const char* resolver : {"LastTrackName", "AtLastTrackName", "LastTrackNation", "PlayerLastRaceTeamName",
                               "PlayerLastRaceManufacturerName", "PlayerLastGrandPrixPosition", "LastGrandPrixPoints",
                               "LastRacedGPRiderSurnameByPos", "LastGPRiderSurnameByPos", "LastRaceWinnerGPPoints",
                               "RiderManagerSurnameByChampPos"}) {
    EXPECT_EQ(Resolve(career, resolver, "XX1_POS01", 0), kUnset) << resolver;
  }
  EXPECT_EQ(Resolve(career, "NextTrackName", "Track", 0), u"Aldoria Hills") << "the running event is known";

  // Standings of one rider: the gap to the leader needs a second.
  GameData::EventResult& standings = career.config.m_oCareerSeason.FindChampionshipData(kMX1)->m_oCareerChampResults;
  // The played standings are emptied and filled by hand, which gives full control over the number
  // of riders and their order.
  standings.ResetItems();
  ASSERT_TRUE(standings.AddParticipant(careerplay::Player()));
  // The event index is -1 for the standings checks. The table belongs to the season and not to an
  // event, so the value must stay unset here because there is only one rider.
  EXPECT_EQ(Resolve(career, "PtsGapFromFirstInChamp", "GAP_POS01", -1), kUnset);
  // A table not sorted yet never shows a negative gap.
  ASSERT_TRUE(standings.AddParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_01"))));
  // The third rider matters: place 2 has a gap only when someone stands behind it, and with two
  // riders the parameter would be unset instead of "0".
  ASSERT_TRUE(standings.AddParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_02"))));
  standings.GetChampItem(0)->ChampPoints = 10;
  // The second row now leads the first by 20, so the plain difference 10 - 30 would fall below
  // zero; the resolver has to show "0" instead.
  standings.GetChampItem(1)->ChampPoints = 30;
  EXPECT_EQ(Resolve(career, "PtsGapFromFirstInChamp", "GAP_POS02", -1), u"0");
  // The place is taken as the row's position in the table: place 2 is the second row with its 30
  // points, although it holds the most. Reading does not sort.
  EXPECT_EQ(Resolve(career, "RiderPointsByChampPos", "CP1_POS02", -1), u"30");

  // Without the season and queries modules nothing is known.
  career.controller.RemoveModule(&career.season);
  // With both modules gone the resolvers still run to the end, and they must leave the parameter
  // unset instead of relying on a module being there.
  career.controller.RemoveModule(&career.queries);
  for (const char* resolver : {"NextTrackName", "PlayerCurrentTeamName", "RiderSurnameByChampPos",
                               "PtsGapFromFirstInChamp", "CurrentTeamMateName", "LastRiderSurnameByPosAndRace"}) {
    EXPECT_EQ(Resolve(career, resolver, "RR1_R1_P01", 0), kUnset) << resolver;
  }
}

// A news variant of the sample chosen by the manager after a weekend, its text as the player reads it.
TEST_F(ParameterResolverTest, ANewsTextIsResolvedWordForWord) {
  FirstWeekend weekend;
  // Without a special opponent: neither of the two texts below names one.
  weekend.StartSecond(nullptr);
  Career& career = weekend.career;
  const GameData::CareerSeasonEventInfo* first = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(first, nullptr);
  TextLib::TextEntry text;
  // Asked for event 2 while it is running, yet the text has to speak of Aldoria Hills, the last
  // event that ended. The points are read from that event's history entry, and the rest of the
  // sentence is fixed.
  career.news.ResolveText(2, CObjectId("VAR_FEED_FAN_POINTS"), text);
  EXPECT_EQ(Shown(text), Number(first->GetEventPoints()) + u" points at Aldoria Hills. Keep pushing, Ada!");
  // A second, empty entry, so that parameters left from the first text can't end up in this one.
  TextLib::TextEntry win;
  career.news.ResolveText(2, CObjectId("VAR_FEED_FAN_DEBUT_2"), win);
  EXPECT_EQ(Shown(win), u"Vorta Racing signed a rookie? Show us what you can do!");
}

// The offers of the sample's mid-season window: the other first-class teams that would hire the
// player at his reputation, at most two.
TEST_F(ParameterResolverTest, TheInterestedTeamIsTheOfferAtThePlaceholdersPlace) {
  struct Case {
    const char* what;
    const char* team;
    KIV::uint32 reputation;
    int offers;
    const char* placeholder;
    const char16_t* expected;
  };
  // Reputation drives the number of offers: for a Vorta rider 1000 brings Kestrel alone and 2500
  // brings Kestrel and then Orsk. The digits in the placeholder choose among them from 1, so
  // "OFFER02" is unset in the first case and Orsk in the second.
  const Case cases[] = {
      {"no offer", "TEAM_KESTREL", 500, 0, "OFFER01", kUnset},
      {"one offer", "TEAM_VORTA", 1000, 1, "OFFER01", u"Kestrel Factory"},
      {"past the one offer", "TEAM_VORTA", 1000, 1, "OFFER02", kUnset},
      {"the first of two", "TEAM_VORTA", 2500, 2, "OFFER01", u"Kestrel Factory"},
      {"the second of two", "TEAM_VORTA", 2500, 2, "OFFER02", u"Orsk Privateers"},
      {"past the window's two", "TEAM_VORTA", 2500, 2, "OFFER03", kUnset},
      {"no digits: the place before the first", "TEAM_VORTA", 2500, 2, "OFFER", kUnset},
  };
  for (const Case& c : cases) {
    // A new career for each case, so that no team, reputation or offer is carried over from the
    // one before.
    Career career;
    ASSERT_TRUE(career.StartSeason());
    CareerTeamsModule teams;
    // The module works on the teams data inside the career's config, so it is bound to it before
    // it joins the controller and is asked for offers.
    teams.Bind(&career.config.m_oCareerTeamsData);
    career.controller.AddModule(&teams);
    career.season.SetCurrentTeam(CObjectId(c.team));
    // Team and reputation must be in place before GenerateOffers, as the offers depend on both;
    // set afterwards, they would not change a list already made.
    career.season.SetReputation(c.reputation);
    teams.GenerateOffers(CObjectId("TW_MIDSEASON"));
    // The count is checked apart from the text, so a failure tells whether the offers or the
    // reading of the placeholder went wrong.
    EXPECT_EQ(teams.GetOffers().Count(), c.offers) << c.what;
    EXPECT_EQ(Resolve(career, "InterestedTeamName", c.placeholder, 0), c.expected) << c.what;
    // The module is declared after the career and is therefore destroyed first. Taking it out here
    // keeps the controller from holding a pointer to a dead object while the career is torn down.
    career.controller.RemoveModule(&teams);
  }
  // No season is started and no teams module added, so the resolver has to cope with finding none.
  Career without;
  EXPECT_EQ(Resolve(without, "InterestedTeamName", "OFFER01", 0), kUnset) << "no teams module";
}

}  // namespace career_resolver_tests
