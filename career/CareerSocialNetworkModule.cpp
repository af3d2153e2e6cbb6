/*
 * Builds the career's list of social posts and reads them back as text, name and picture.
 * GenerateFeeds empties the list, then each set-up fills m_Matchers with the targets its tests
 * select, and RunContext offers every matcher to the text-news manager once per sender and appends
 * the chosen variants. A post stores just a poster id, a variant id and a fan flag, so the readers
 * look the text and names up again on each call. The selection and the top-rider pick share the
 * record's seed, so the order of set-ups, senders and matchers decides the result.
 */
#include "career/CareerSocialNetworkModule.h"

#include "career/CareerConfig.h"
#include "career/CareerMetadataOwner.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/text/TextEntry.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/game/TextNewsManagerModule.h"

const ClassID CareerSocialNetworkModule::s_ClassID("CareerSocialNetworkModule", &ICareerSocialNetworkModule::s_ClassID);

namespace {

const CObjectId& SocialFeedTarget() {
  static const CObjectId id("Feed");
  return id;
}
const CObjectId& SocialGenericFanKind() {
  static const CObjectId id("FeedGenericFan");
  return id;
}
const CObjectId& SocialPlayerRider() {
  static const CObjectId id("CUSTOM_PILOT");
  return id;
}

// The riders the top-rider kinds choose among.
constexpr int kSocialTopRiderRoom = 50;

}  // namespace

// AddTarget stops at kTargetRoom and clearing a vector keeps its capacity, so this one reservation
// lasts and adding a target does not move the matchers.
CareerSocialNetworkModule::CareerSocialNetworkModule() { m_Matchers.reserve(kTargetRoom); }

void CareerSocialNetworkModule::Bind(GameData::CareerSocialNetworkData* data, TextNews::CareerMetadataOwner* facts) {
  m_pData = data;
  m_pFacts = facts;
  // Resetting the count is enough to empty the list: old posts may stay in the array, but IsFeed
  // rejects every index at or past the count.
  if (m_pData != nullptr) m_pData->m_uiPostCount = 0;
}

// Looked up on each call. The handler may hold another implementation of the interface, so the
// class is checked before the cast and a foreign one counts as no manager.
DefaultTextNewsManagerModule* CareerSocialNetworkModule::Manager() {
  IModule* found = FindModuleOf(handler, ITextNewsManagerModule::s_ClassID);
  return found != nullptr && found->GetClassID().IsA(DefaultTextNewsManagerModule::s_ClassID)
             ? static_cast<DefaultTextNewsManagerModule*>(found)
             : nullptr;
}

bool CareerSocialNetworkModule::IsFeed(KIV::uint32 index) const {
  // Both limits are needed: the count and the array are separate parts of the record, and a count
  // larger than the array must not lead a reader past its end. A true answer also tells the
  // readers that m_pData is not null.
  return m_pData != nullptr && index < m_pData->m_uiPostCount &&
         index < static_cast<KIV::uint32>(m_pData->m_aoPosts.Count());
}

KIV::uint32 CareerSocialNetworkModule::GetFeedCount() { return m_pData != nullptr ? m_pData->m_uiPostCount : 0u; }

void CareerSocialNetworkModule::ClearFeeds() {
  if (m_pData == nullptr) return;
  for (KIV::uint32 i = 0; i < m_pData->m_uiPostCount && i < static_cast<KIV::uint32>(m_pData->m_aoPosts.Count()); ++i) {
    m_pData->m_aoPosts[static_cast<int>(i)] = GameData::CareerSocialNetworkData::Post{};
  }
  m_pData->m_uiPostCount = 0;
}

// ---- targets

void CareerSocialNetworkModule::AddTarget(const char* evaluator, const KIV::GVariant& value, int times) {
  // The room is what one generation can use: more feeds than slots are never kept.
  for (int i = 0; i < times && static_cast<int>(m_Matchers.size()) < kTargetRoom; ++i) {
    // Equal copies are wanted here: a target added with times 3 becomes three matchers, so
    // RunContext makes three separate requests to each sender.
    m_Matchers.emplace_back(CObjectId(evaluator), value);
  }
}

void CareerSocialNetworkModule::AddBoolTarget(const char* evaluator, bool value, int times) {
  AddTarget(evaluator, TextNews::BoolOperand(value), times);
}

void CareerSocialNetworkModule::AddIdTarget(const char* evaluator, const char* value, int times) {
  AddTarget(evaluator, TextNews::IdOperand(CObjectId(value)), times);
}

// Without a manager the answer is false for either value, so a failed test for true must not be
// read as a passed test for false.
bool CareerSocialNetworkModule::Holds(const char* evaluator, bool value) {
  DefaultTextNewsManagerModule* manager = Manager();
  return manager != nullptr && manager->TestBool(CObjectId(evaluator), value);
}

bool CareerSocialNetworkModule::HoldsId(const char* evaluator, const char* value) {
  DefaultTextNewsManagerModule* manager = Manager();
  return manager != nullptr && manager->TestOther(CObjectId(evaluator), CObjectId(value));
}

// ---- runs

void CareerSocialNetworkModule::RunContext(const char* context, bool forgetUsed) {
  // Senders form the outer loop and matchers the inner one: 2 senders and 3 matchers make 6 calls
  // of GenerateNews. With no matcher nothing is requested, so a set-up whose tests all fail adds
  // no post.
  DefaultTextNewsManagerModule* manager = Manager();
  if (m_pData == nullptr || manager == nullptr) return;
  std::vector<DefaultTextNewsManagerModule::SenderNews> candidates;
  manager->CollectNews(candidates, CObjectId(context));
  std::vector<DefaultTextNewsManagerModule::Choice> chosen;
  for (const DefaultTextNewsManagerModule::SenderNews& sender : candidates) {
    for (const TextNews::DefaultTargetMatcher& matcher : m_Matchers) {
      // The request points into m_Matchers, so the target list must not change while a run is
      // going on.
      const std::vector<DefaultTextNewsManagerModule::Request> requests = {{SocialFeedTarget(), &matcher}};
      chosen.clear();
      manager->GenerateNews(chosen, sender.news, requests, m_pData->m_iSeed, forgetUsed);
      for (const DefaultTextNewsManagerModule::Choice& choice : chosen) {
        if (choice.target != SocialFeedTarget() || choice.variant == nullptr) continue;
        // A full list keeps its feeds: the runs go on so that the seed moves as it always does.
        const KIV::uint32 slot = m_pData->m_uiPostCount;
        // This leaves just the loop over the choices; GenerateNews is still called for the
        // remaining matchers and senders.
        if (slot >= static_cast<KIV::uint32>(m_pData->m_aoPosts.Count())) break;
        GameData::CareerSocialNetworkData::Post& post = m_pData->m_aoPosts[static_cast<int>(slot)];
        // For the top-rider kinds this call advances the stored seed, so naming a poster affects
        // what later runs choose. A kind that cannot be resolved gives the null id, and the post
        // is kept all the same.
        post.m_aoIds[0] = ResolvePoster(sender.sender);
        post.m_aoIds[1] = choice.variant->GetVariantId();
        post.m_bFlag = sender.sender == SocialGenericFanKind();
        m_pData->m_uiPostCount = slot + 1;
      }
    }
  }
}

void CareerSocialNetworkModule::GenerateFeeds() {
  ClearFeeds();
  // The old posts are already gone at this point, so without a manager the list ends up empty
  // instead of showing the previous weekend.
  if (Manager() == nullptr) return;
  // In the debut season the opponent, title, change and gap set-ups are skipped; just the debut
  // and generic ones run.
  if (Holds("IsDebutSeasonBool", true)) {
    DebutSetUp();
  } else {
    NewOpponentSetUp();
    TitleSetUp();
    ChangeSetUp();
    TimeGapSetUp();
  }
  // Runs last, so the set-ups above have first claim on the free slots.
  GenericSetUp();
}

// Needs no test of its own, because GenerateFeeds calls it after finding the debut fact true.
void CareerSocialNetworkModule::DebutSetUp() {
  ClearTargets();
  AddBoolTarget("IsDebutSeasonBool", true);
  RunContext("PilotSocialNetworkContext", true);
}

void CareerSocialNetworkModule::NewOpponentSetUp() {
  ClearTargets();
  // The target carries the current answer, true or false, so this set-up always runs with one
  // matcher, while the title, change and gap set-ups may have none.
  AddBoolTarget("NewOpponentBool", Holds("NewOpponentBool", true));
  RunContext("PilotSocialNetworkContext", true);
}

// Adds at most one target, the first that holds in this order: an MX1 title hides an MX2 title,
// which hides a first MX2 win, which hides the result of the last Grand Prix.
void CareerSocialNetworkModule::TitleSetUp() {
  ClearTargets();
  if (HoldsId("IsChampWonByPlayerInCategoryId", "MX1")) {
    AddIdTarget("IsChampWonByPlayerInCategoryId", "MX1");
  } else if (HoldsId("IsChampWonByPlayerInCategoryId", "MX2")) {
    AddIdTarget("IsChampWonByPlayerInCategoryId", "MX2");
  } else if (HoldsId("PlayerFirstCategoryWinId", "MX2")) {
    AddIdTarget("PlayerFirstCategoryWinId", "MX2");
  } else if (Holds("PlayerGPVictoryBool", true)) {
    AddBoolTarget("PlayerGPVictoryBool", true);
  } else if (Holds("PlayerGPVictoryBool", false)) {
    // False is tested for itself instead of being taken as the remaining case: when neither value
    // holds, no target is added and the run posts nothing.
    AddBoolTarget("PlayerGPVictoryBool", false);
  }
  RunContext("PilotSocialNetworkContext", true);
}

// At most one change is told: when the player has changed both category and team, the category
// wins.
void CareerSocialNetworkModule::ChangeSetUp() {
  ClearTargets();
  if (Holds("PlayerHasChangedCategoryBool", true)) {
    AddBoolTarget("PlayerHasChangedCategoryBool", true);
  } else if (Holds("PlayerHasChangedTeamBool", true)) {
    AddBoolTarget("PlayerHasChangedTeamBool", true);
  }
  RunContext("PilotSocialNetworkContext", true);
}

// When both gaps hold, just the one to the next rider becomes a target.
void CareerSocialNetworkModule::TimeGapSetUp() {
  ClearTargets();
  if (Holds("TimeGapFromNextBool", true)) {
    AddBoolTarget("TimeGapFromNextBool", true);
  } else if (Holds("TimeGapFromPreviousBool", true)) {
    AddBoolTarget("TimeGapFromPreviousBool", true);
  }
  RunContext("PilotSocialNetworkContext", true);
}

void CareerSocialNetworkModule::GenericSetUp() {
  ClearTargets();
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  // The reputation sets how many generic requests are made. Without a season module the count is
  // 0, no target is added and the run below does nothing.
  const KIV::int32 count = season != nullptr ? DB::GetCareerGenericFeedsCount(season->GetReputation()) : 0;
  if (count > 0) {
    // The first fact that holds supplies all the copies: a count of 4 gives four equal matchers,
    // not four different subjects. Counts above kTargetRoom are cut by AddTarget.
    if (Holds("IsDebutSeasonBool", true)) {
      AddBoolTarget("IsDebutSeasonBool", true, count);
    } else if (Holds("SeasonStartedBool", true)) {
      AddBoolTarget("SeasonStartedBool", true, count);
    } else if (HoldsId("IsChampWonByPlayerInCategoryId", "MX1")) {
      AddIdTarget("IsChampWonByPlayerInCategoryId", "MX1", count);
    } else if (HoldsId("IsChampWonByPlayerInCategoryId", "MX2")) {
      AddIdTarget("IsChampWonByPlayerInCategoryId", "MX2", count);
    } else if (Holds("PlayerFirstCategoryWinBool", true)) {
      AddBoolTarget("PlayerFirstCategoryWinBool", true, count);
    } else if (Holds("PlayerHasChangedCategoryBool", true)) {
      AddBoolTarget("PlayerHasChangedCategoryBool", true, count);
    } else if (Holds("PlayerHasChangedTeamBool", true)) {
      AddBoolTarget("PlayerHasChangedTeamBool", true, count);
    } else if (Holds("PlayerGPVictoryBool", true)) {
      AddBoolTarget("PlayerGPVictoryBool", true, count);
    } else if (Holds("PlayerGPVictoryBool", false)) {
      AddBoolTarget("PlayerGPVictoryBool", false, count);
    }
  }
  // The one run that passes false for forgetUsed; the other set-ups pass true.
  RunContext("GenericSocialNetworkContext", false);
}

// ---- posters

CObjectId CareerSocialNetworkModule::ResolvePoster(const CObjectId& senderKind) {
  // Turns a sender kind into the id stored in the post: a fan key for the generic kind, a rider id
  // for the others, the null id for an unknown kind or a missing module. RunContext sets the
  // post's flag by the same test for the generic kind, and the two must agree because the readers
  // choose the table by that flag.
  static const CObjectId s_secondInChamp("FeedSecondInChamp");
  static const CObjectId s_specialOpponent("FeedSpecialOpponent");
  static const CObjectId s_teamMate("FeedTeamMate");
  static const CObjectId s_nextSmallGap("FeedNextRiderSmallGap");
  static const CObjectId s_prevSmallGap("FeedPrevRiderSmallGap");
  static const CObjectId s_otherTop("FeedOtherCategoryTopRider");
  static const CObjectId s_sameTop("FeedSameCategoryTopRider");
  if (senderKind == SocialGenericFanKind()) {
    const int fans = DB::GetCareerSocialGenericFanCount();
    if (fans <= 0 || m_pData == nullptr) return CObjectId();
    // A copy: the fan pick leaves the stored seed where the selection left it.
    KIV::int32 seed = m_pData->m_iSeed;
    // The cast to unsigned comes before the remainder, so even a negative draw gives an index from
    // 0 to fans - 1. A draw of 17 with 5 fans picks index 2.
    const KIV::uint32 index = static_cast<KIV::uint32>(Ran0Random::NextInt(seed)) % static_cast<KIV::uint32>(fans);
    const DB::CareerSocialGenericFan* fan = DB::GetCareerSocialGenericFanAt(index);
    return fan != nullptr ? fan->m_Key : CObjectId();
  }
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (senderKind == s_secondInChamp) {
    ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
    if (season == nullptr || queries == nullptr) return CObjectId();
    return queries->GetChampionshipRiderAt(season->GetCurrentCategoryId(), 1, -1);
  }
  if (senderKind == s_specialOpponent) return season != nullptr ? season->GetActualSpecialOpponentId() : CObjectId();
  if (senderKind == s_teamMate) {
    if (season == nullptr) return CObjectId();
    KIV::CGrowableArray<CObjectId> riders;
    GameData::GetTeamPilotsByPerformance(season->GetCurrentTeamId(), &riders, true);
    return riders.Count() > 0 ? riders[0] : CObjectId();
  }
  // The "next" kind is the rider one place behind the player, the "previous" kind the one ahead.
  if (senderKind == s_nextSmallGap) return GapRider(true);
  if (senderKind == s_prevSmallGap) return GapRider(false);
  if (senderKind == s_otherTop) return TopRider(true);
  if (senderKind == s_sameTop) return TopRider(false);
  return CObjectId();
}

CObjectId CareerSocialNetworkModule::GapRider(bool behind) {
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  if (queries == nullptr || m_pFacts == nullptr) return CObjectId();
  const CObjectId& category = m_pFacts->m_oLastRacedEventCategoryId;
  const ClassID& race2 = queries->GetRaceContainerId(1);
  if (queries->IsRiderRetiredInSession(category, SocialPlayerRider(), race2)) return CObjectId();
  if (queries->FindWeekendItemOfRider(category, SocialPlayerRider(), m_pFacts->m_iPreviousAvailableEventIndex)) {
    return CObjectId();
  }
  KIV::uint32 position = 0;
  if (!queries->FindSessionPositionOfRider(position, SocialPlayerRider(), category, race2)) return CObjectId();
  // This also guards the unsigned subtraction below, which would wrap at 0.
  if (!behind && position == 0) return CObjectId();  // nobody ahead of the winner
  // Positions count from 0: a player at 3 gets the rider at 4 when asking behind and the one at 2
  // otherwise.
  const int at = static_cast<int>(behind ? position + 1 : position - 1);
  return queries->GetSessionRiderAt(category, at, race2);
}

CObjectId CareerSocialNetworkModule::TopRider(bool otherCategory) {
  static const CObjectId s_mx1("MX1");
  static const CObjectId s_mx2("MX2");
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (season == nullptr || m_pData == nullptr) return CObjectId();
  const CObjectId current = season->GetCurrentCategoryId();
  // From MX1 the other category is MX2; from anything else it is MX1.
  const CObjectId category = otherCategory ? (current == s_mx1 ? s_mx2 : s_mx1) : current;
  KIV::CGrowableArray<CObjectId> riders;
  CollectTopPerformanceRiders(CObjectId("Career"), category, &riders);
  const int count = riders.Count() < kSocialTopRiderRoom ? riders.Count() : kSocialTopRiderRoom;
  // Leaving here keeps the remainder below from dividing by zero, and leaves the seed unmoved when
  // there is nobody to choose.
  if (count <= 0) return CObjectId();
  // Unlike the fan pick, this draws from the stored seed itself, so each call moves it on.
  const KIV::uint32 pick = static_cast<KIV::uint32>(Ran0Random::NextInt(m_pData->m_iSeed)) % static_cast<KIV::uint32>(count);
  return riders[static_cast<int>(pick)];
}

// ---- readers

void CareerSocialNetworkModule::GetFeedText(TextLib::TextEntry& out, KIV::uint32 index) {
  if (!IsFeed(index)) return;
  DefaultTextNewsManagerModule* manager = Manager();
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (manager == nullptr || season == nullptr) return;
  // The event index is the season's at the time of reading; none is stored with the post.
  manager->ResolveText(season->GetCurrentEventIndex(), m_pData->m_aoPosts[static_cast<int>(index)].m_aoIds[1], out);
}

void CareerSocialNetworkModule::GetFeedPosterName(TextLib::TextEntry& out, KIV::uint32 index) {
  if (!IsFeed(index)) return;
  const GameData::CareerSocialNetworkData::Post& post = m_pData->m_aoPosts[static_cast<int>(index)];
  // The flag tells which table the id belongs to. When the lookup finds nothing, out keeps what
  // the caller had in it.
  if (post.m_bFlag) {
    if (const DB::CareerSocialGenericFan* fan = DB::FindCareerSocialGenericFan(post.m_aoIds[0])) out = fan->m_Name;
    return;
  }
  if (const DB::IPilot* rider = GameData::FindPilot(post.m_aoIds[0])) out = rider->GetShortName();
}

// The result points into the fan's or rider's own string, so the caller must not free it. It is
// null for a bad index, an unknown poster or an empty picture name.
const char* CareerSocialNetworkModule::GetFeedPosterPicture(KIV::uint32 index) {
  if (!IsFeed(index)) return nullptr;
  const GameData::CareerSocialNetworkData::Post& post = m_pData->m_aoPosts[static_cast<int>(index)];
  const KIV::TString<char>* picture = nullptr;
  if (post.m_bFlag) {
    if (const DB::CareerSocialGenericFan* fan = DB::FindCareerSocialGenericFan(post.m_aoIds[0])) picture = &fan->m_Picture;
  } else if (const DB::IPilot* rider = GameData::FindPilot(post.m_aoIds[0])) {
    picture = &rider->GetPictureImage();
  }
  return picture != nullptr && !picture->IsEmpty() ? picture->c_str() : nullptr;
}
