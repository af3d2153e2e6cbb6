/*
 * Builds the magazine's news and cover for each sender and later hands the stored result to the
 * screens. GenerateMagazine keys the record to the sender and target tables, then for each sender
 * sets the slot targets, picks a cover and lets the text-news manager choose variants, all from
 * one seed. Only variant ids and a picture name are stored, so the text getters and GetCoverImage
 * depend on an earlier generation. The custom photo follows its own path: TakeCustomPhoto sizes
 * the buffer and fills it, and CreateCustomPhotoTexture uploads it only if that capture succeeded.
 * Without a bound record these operations do nothing or return an empty result.
 */
#include "career/CareerMagazineModule.h"

#include <cstring>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerMetadataOwner.h"
#include "db/CareerLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/text/TextEntry.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerMagazineModule::s_ClassID("CareerMagazineModule", &ICareerMagazineModule::s_ClassID);

namespace {

using MagazineData = GameData::CareerMagazineData;

const CObjectId& MagazineContextId() {
  static const CObjectId s_id("MagazineContext");
  return s_id;
}
// The sender whose choices the magazine shows.
const CObjectId& MagazineSenderId() {
  static const CObjectId s_id("Magazine");
  return s_id;
}
// The four target ids. The constructor ties each to one element of m_aSlots, and the same ids key
// the stored slots, so a target table that lacks one leaves that slot without text.
const CObjectId kNewsOneMain("MagazineNewsOneMain");
const CObjectId kNewsOneSub("MagazineNewsOneSub");
const CObjectId kNewsTwo("MagazineNewsTwo");
const CObjectId kNewsThree("MagazineNewsThree");
const CObjectId kMX1("MX1");
const CObjectId kMX2("MX2");
const CObjectId kSeasonStarted("SeasonStartedBool");
const CObjectId kChampWon("IsChampWonInCategoryId");
const CObjectId kChampWonByPlayer("IsChampWonByPlayerInCategoryId");
const CObjectId kGrandPrixWon("IsGrandPrixWonBool");
const CObjectId kTeamChanged("PlayerHasChangedTeamBool");
const CObjectId kLastRacedCategory("LastRacedEventCategoryId");

MagazineData::Context* FindContext(MagazineData* data, const CObjectId& sender) {
  // Unused entries carry an empty sender id, so an empty key has to be refused here or it would
  // match the first unused entry.
  if (data == nullptr || sender.IsEmpty()) return nullptr;
  for (MagazineData::Context& context : data->m_aContexts) {
    if (context.m_oSenderId == sender) return &context;
  }
  return nullptr;
}

MagazineData::Context::Slot* FindSlot(MagazineData::Context* context, const CObjectId& slot) {
  if (context == nullptr || slot.IsEmpty()) return nullptr;
  for (MagazineData::Context::Slot& pair : context->m_aSlots) {
    if (pair.m_oSlotId == slot) return &pair;
  }
  return nullptr;
}

// The record's entries keyed as the magazine's context lists its senders and targets. An entry whose
// sender changed (other tables) starts empty; one that kept it keeps its choices.
void KeyContexts(MagazineData& data, const DB::CareerTextsContext& context) {
  for (int i = 0; i < MagazineData::kContextCount; ++i) {
    MagazineData::Context& entry = data.m_aContexts[i];
    const CObjectId sender = i < context.m_Senders.Count() ? context.m_Senders[i] : CObjectId();
    // The reset also drops the stored cover, since picture and variants belong to the old sender.
    if (entry.m_oSenderId != sender) entry = MagazineData::Context{};
    entry.m_oSenderId = sender;
    for (int j = 0; j < MagazineData::kSlotCount; ++j) {
      MagazineData::Context::Slot& slot = entry.m_aSlots[j];
      // Positions past the end of the target list get an empty key, which FindSlot never matches.
      // A variant survives only while its slot keeps the same target at the same position.
      const CObjectId key = j < context.m_Targets.Count() ? context.m_Targets[j] : CObjectId();
      if (slot.m_oSlotId != key) slot.m_oVariantId = CObjectId();
      slot.m_oSlotId = key;
    }
  }
}

}  // namespace

CareerMagazineModule::CareerMagazineModule() {
  // The map holds pointers into m_aSlots. SetUpTargets overwrites those elements in place, so the
  // map needs filling only once.
  m_SlotMatchers.Insert(kNewsOneMain, &m_aSlots[0]);
  m_SlotMatchers.Insert(kNewsOneSub, &m_aSlots[1]);
  m_SlotMatchers.Insert(kNewsTwo, &m_aSlots[2]);
  m_SlotMatchers.Insert(kNewsThree, &m_aSlots[3]);
}

void CareerMagazineModule::SaveSeed() {
  // The copy lets a later RestoreSeed rewind the draws, so that generating again from the same
  // facts repeats the same choices. Neither call touches the variants already stored.
  if (m_pData != nullptr) m_pData->m_iSeedCopy = m_pData->m_iSeed;
}

void CareerMagazineModule::RestoreSeed() {
  if (m_pData != nullptr) m_pData->m_iSeed = m_pData->m_iSeedCopy;
}

const char* CareerMagazineModule::PickPicture(const KIV::CGrowableArray<KIV::TString<char>>& pictures) {
  // An empty list returns before the draw and so leaves the seed where it was.
  if (pictures.Count() == 0 || m_pData == nullptr) return "";
  const KIV::uint32 drawn = static_cast<KIV::uint32>(Ran0Random::NextInt(m_pData->m_iSeed));
  // The remainder is taken unsigned, so a negative draw cannot give a negative index. With three
  // pictures, a draw of 7 picks index 1.
  return pictures[static_cast<int>(drawn % static_cast<KIV::uint32>(pictures.Count()))].c_str();
}

const char* CareerMagazineModule::CategoryCover(const CObjectId& category, ICareerSeasonInfoModule* season) {
  // Only the two known categories have a cover set; any other leaves key null and ends in an empty
  // picture name.
  const char* key = category == kMX1 ? "MX1_Covers" : category == kMX2 ? "MX2_Covers" : nullptr;
  const DB::CareerMagazineCovers* covers = key != nullptr ? DB::FindCareerMagazineCover(CObjectId(key)) : nullptr;
  // The picture follows the track of the current event, whereas RiderCover uses the track last
  // raced on.
  const DB::Track* track = DB::FindWeekendTrack(season->GetCurrentEventWeekendId());
  if (covers == nullptr || track == nullptr) return "";
  const DB::CareerPilotTrackImage* images = covers->m_PilotTrackImages.Find(track->m_Key);
  return images != nullptr ? PickPicture(images->m_Images) : "";
}

const char* CareerMagazineModule::RiderCover(const CObjectId& query, const CObjectId& category,
                                             ICareerDynamicQueriesModule* queries) {
  if (m_pFacts == nullptr) return "";
  // Both standings below are read as of the last ended event that has results, at position 0, the
  // top of the list.
  const KIV::int32 lastEvent = queries->GetLastEndedEventIndexWithResults();
  if (query == kChampWon || query == kChampWonByPlayer) {
    // The rider is kept in the member and not just used here, because GetCoverImage later compares
    // it with the player's pilot.
    m_oCoverRiderId = queries->GetChampionshipRiderAt(category, 0, lastEvent);
  } else if (query == kGrandPrixWon) {
    m_oCoverRiderId = queries->GetWeekendRiderAt(category, 0, lastEvent);
  } else {
    m_oCoverRiderId = CObjectId();
  }
  // Two lookups lead to the pictures: the rider's link record names a cover set, and that set is
  // searched by track. A gap at either step gives an empty name, but the rider stays recorded.
  const DB::CareerPilotMagazineCovers* link = DB::FindCareerPilotMagazineCover(m_oCoverRiderId);
  const DB::CareerMagazineCovers* covers = link != nullptr ? DB::FindCareerMagazineCover(link->m_MagazineCovers) : nullptr;
  if (covers == nullptr) return "";
  const DB::CareerPilotTrackImage* images = covers->m_PilotTrackImages.Find(m_pFacts->m_oLastRacedEventTrackId);
  return images != nullptr ? PickPicture(images->m_Images) : "";
}

const char* CareerMagazineModule::SetUpTargets(ITextNewsManagerModule* news, ICareerSeasonInfoModule* season,
                                               ICareerDynamicQueriesModule* queries) {
  KIV::GVariant value;
  CObjectId query;
  const char* cover = "";
  // The tests run from the strongest news to the weakest and the first that holds decides query
  // and cover: season start, MX1 title won, MX2 title won by the player, grand prix won. If the
  // MX1 title and a grand prix are both won, the title is the story.
  if (news->TestBool(kSeasonStarted, true)) {
    value = TextNews::BoolOperand(true);
    query = kSeasonStarted;
    m_aSlots[3] = TextNews::DefaultTargetMatcher(query, value);
    cover = CategoryCover(kMX1, season);
  } else {
    CObjectId category;
    if (news->TestOther(kChampWon, kMX1)) {
      value = TextNews::IdOperand(kMX1);
      query = kChampWon;
      category = kMX1;
    } else if (news->TestOther(kChampWonByPlayer, kMX2)) {
      value = TextNews::IdOperand(kMX2);
      query = kChampWonByPlayer;
      category = kMX2;
    } else if (news->TestBool(kGrandPrixWon, true)) {
      value = TextNews::BoolOperand(true);
      query = kGrandPrixWon;
      category = kMX1;
    }
    // With no story the query stays empty, no rider is looked up and the cover name stays empty.
    if (!query.IsEmpty()) cover = RiderCover(query, category, queries);
  }
  // The main and sub text of the first news and the second news share the chosen story. The steps
  // after this replace single slots, so they must come later.
  for (int i = 0; i < 3; ++i) m_aSlots[i] = TextNews::DefaultTargetMatcher(query, value);
  // When an MX1 title win coincides with a team change, the second news asks for the grand prix
  // win instead of repeating the title.
  if (news->TestOther(kChampWon, kMX1) && news->TestBool(kTeamChanged, true)) {
    m_aSlots[2] = TextNews::DefaultTargetMatcher(kGrandPrixWon, TextNews::BoolOperand(true));
  }
  // The fourth slot follows the category last raced in. This replaces the season-start target set
  // above when both conditions hold.
  if (news->TestOther(kLastRacedCategory, kMX1)) {
    m_aSlots[3] = TextNews::DefaultTargetMatcher(kLastRacedCategory, TextNews::IdOperand(kMX1));
  } else if (news->TestOther(kLastRacedCategory, kMX2)) {
    m_aSlots[3] = TextNews::DefaultTargetMatcher(kLastRacedCategory, TextNews::IdOperand(kMX2));
  }
  return cover;
}

void CareerMagazineModule::GenerateMagazine() {
  auto* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  // All needed modules are checked before anything is written, so a missing one leaves the
  // previous magazine intact.
  if (queries == nullptr || season == nullptr || news == nullptr || m_pData == nullptr) return;
  std::vector<ITextNewsManagerModule::SenderNews> candidates;
  news->CollectNews(candidates, MagazineContextId());
  const DB::CareerTextsContext* context = DB::FindCareerTextsContext(MagazineContextId());
  if (context == nullptr) return;
  // Keying must precede the loop, because the choices are stored by looking up sender and target
  // ids in the record.
  KeyContexts(*m_pData, *context);
  std::vector<ITextNewsManagerModule::Request> requests;
  // The requests carry the pointers to the slot matchers, so this one list serves every sender:
  // each SetUpTargets call changes what the pointers lead to.
  for (const auto& entry : m_SlotMatchers) requests.push_back({entry.key, entry.value});
  static const std::vector<const TextNews::ITextNews*> s_none;
  for (const CObjectId& sender : context->m_Senders) {
    // The set-up draws its picture before the run draws its news: the seed's order is fixed.
    const KIV::TString<char> cover(SetUpTargets(news, season, queries));
    // A sender without candidates gets the shared empty list, so the generation call below needs
    // no null case.
    const std::vector<const TextNews::ITextNews*>* list = &s_none;
    for (const auto& senderNews : candidates) {
      if (senderNews.sender == sender) list = &senderNews.news;
    }
    std::vector<ITextNewsManagerModule::Choice> chosen;
    news->GenerateNews(chosen, *list, requests, m_pData->m_iSeed, true);
    // This is null for a sender beyond the record's capacity; its choices are then skipped below.
    MagazineData::Context* entry = FindContext(m_pData, sender);
    for (const ITextNewsManagerModule::Choice& choice : chosen) {
      if (choice.variant == nullptr || entry == nullptr) continue;
      if (MagazineData::Context::Slot* slot = FindSlot(entry, choice.target)) slot->m_oVariantId = choice.variant->GetVariantId();
      // The cover is written only along with a chosen variant, so a sender for which nothing was
      // chosen keeps the picture it had.
      entry->m_sCoverPicture = cover;
    }
  }
}

CObjectId CareerMagazineModule::StoredVariant(const CObjectId& slot) const {
  // Generation stores choices for each sender, but the screens read only the "Magazine" entry.
  const MagazineData::Context::Slot* pair = FindSlot(FindContext(m_pData, MagazineSenderId()), slot);
  return pair != nullptr ? pair->m_oVariantId : CObjectId();
}

void CareerMagazineModule::ResolveSlot(const CObjectId& slot, TextLib::TextEntry& out) {
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  if (season == nullptr || news == nullptr || m_pData == nullptr) return;
  // The text is built at each call from the stored variant and the current event index, so no
  // finished text is kept. On the early return above, out stays as the caller passed it.
  news->ResolveText(season->GetCurrentEventIndex(), StoredVariant(slot), out);
}

void CareerMagazineModule::GetNewsOneMainText(TextLib::TextEntry& out) { ResolveSlot(kNewsOneMain, out); }
void CareerMagazineModule::GetNewsOneSubText(TextLib::TextEntry& out) { ResolveSlot(kNewsOneSub, out); }
void CareerMagazineModule::GetNewsTwoText(TextLib::TextEntry& out) { ResolveSlot(kNewsTwo, out); }
void CareerMagazineModule::GetNewsThreeText(TextLib::TextEntry& out) { ResolveSlot(kNewsThree, out); }

const char* CareerMagazineModule::GetCoverImage() {
  auto* choices = FindModuleOf<IPlayerChoices>(handler);
  // The empty check keeps a missing cover rider from equalling an empty pilot id. The event is
  // raised at each call while the player is on the cover, not once per magazine.
  if (choices != nullptr && !m_oCoverRiderId.IsEmpty() && m_oCoverRiderId == choices->GetPilotId(0)) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kPlayerOnCoverEvent, nullptr, nullptr);
  }
  const MagazineData::Context* context = FindContext(m_pData, MagazineSenderId());
  if (context == nullptr || context->m_sCoverPicture.IsEmpty()) return kInvalidPicture;
  // The pointer leads into the record's own string, so it must not be kept across another
  // generation.
  return context->m_sCoverPicture.c_str();
}

KIV::uint8* CareerMagazineModule::TakeCustomPhoto() {
  if (m_pData == nullptr) return nullptr;
  if (!m_pData->m_aPhoto.Resize(static_cast<int>(MagazineData::kPhotoSize))) return nullptr;
  // Clearing first means a picture shorter than the buffer is followed by zeros rather than by
  // bytes of an earlier photo.
  std::memset(m_pData->m_aPhoto.begin(), 0, MagazineData::kPhotoSize);
  m_bCustomPhotoTaken = CaptureCustomPhoto();
  // The buffer is returned even when the capture failed, and then holds zeros; m_bCustomPhotoTaken
  // is what tells the two cases apart.
  return m_pData->m_aPhoto.Count() > 0 ? m_pData->m_aPhoto.begin() : nullptr;
}

bool CareerMagazineModule::ClearCustomPhoto() {
  // The mark is dropped even without a record, so no texture can be made from a photo that is
  // gone.
  m_bCustomPhotoTaken = false;
  if (m_pData == nullptr) return false;
  m_pData->m_aPhoto.Free();
  return true;
}

bool CareerMagazineModule::CaptureCustomPhoto() {
  auto* resources = FindModuleOf<IResources3dModule>(handler);
  // The buffer must already have its full size, which TakeCustomPhoto arranges; this method never
  // grows it.
  if (resources == nullptr || m_pData == nullptr || m_pData->m_aPhoto.Count() < static_cast<int>(MagazineData::kPhotoSize)) {
    return false;
  }
  KIV::CGrowableArray<KIV::uint8> picture;
  // A picture larger than the buffer is refused whole rather than cut.
  if (!resources->SavePhotoTarget(picture) || picture.Count() == 0 ||
      static_cast<KIV::uint32>(picture.Count()) > MagazineData::kPhotoSize) {
    picture.Free();
    return false;
  }
  std::memcpy(m_pData->m_aPhoto.begin(), picture.begin(), static_cast<size_t>(picture.Count()));
  picture.Free();
  return true;
}

KIV::uint32 CareerMagazineModule::CreateCustomPhotoTexture() {
  auto* resources = FindModuleOf<IResources3dModule>(handler);
  // Zero stands for no texture. The size is checked again because the mark and the buffer are
  // separate state.
  if (!m_bCustomPhotoTaken || resources == nullptr || m_pData == nullptr ||
      m_pData->m_aPhoto.Count() < static_cast<int>(MagazineData::kPhotoSize)) {
    return 0;
  }
  return resources->CreateTextureFromImage(kPhotoTextureName, m_pData->m_aPhoto.begin(), MagazineData::kPhotoSize);
}
