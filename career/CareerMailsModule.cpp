/*
 * Fills the career's mail box from the text-news manager and answers the screens' questions about
 * each mail. GenerateMails runs two passes, tutorials first and then race news; each pass tries
 * every target set for every sender and appends a mail when both a title and a content were
 * chosen. A mail stores ids and its event index, and text, team and picture are looked up when
 * asked for. Callers number mails from the newest, and MailAt turns that number into a storage
 * slot.
 */
#include "career/CareerMailsModule.h"

#include "career/CareerConfig.h"
#include "db/CareerLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerMailsModule::s_ClassID("CareerMailsModule", &ICareerMailsModule::s_ClassID);

namespace {

using Mail = GameData::CareerMailsData::Mail;

const KIV::LogContext& MailsLog() {
  static const KIV::LogContext log("/GAME/CAREER/MODULES");
  return log;
}

const CObjectId kMailTitle("MailTitle");
const CObjectId kMailContent("MailContent");
const CObjectId kPersonalManager("PersonalManager");
const CObjectId kTeamManager("TeamManager");
const CObjectId kTutorial("Tutorial");
const CObjectId kMailMX1("MX1");
const CObjectId kMailMX2("MX2");

// Index 0 is the mail stored last.
Mail* MailAt(GameData::CareerMailsData* data, KIV::uint32 index) {
  // The test against the count comes first, since the unsigned subtraction below would wrap for a
  // larger index.
  if (data == nullptr || index >= data->m_uiMailCount) return nullptr;
  // With five mails, index 0 gives slot 4 and index 4 gives slot 0.
  const KIV::uint32 slot = data->m_uiMailCount - 1 - index;
  return slot < static_cast<KIV::uint32>(data->m_aoMails.Count()) ? &data->m_aoMails[static_cast<int>(slot)] : nullptr;
}

}  // namespace

void CareerMailsModule::SaveSeed() {
  if (m_pData != nullptr) m_pData->m_iSeedCopy = m_pData->m_iSeed;
}

void CareerMailsModule::RestoreSeed() {
  if (m_pData != nullptr) m_pData->m_iSeed = m_pData->m_iSeedCopy;
}

void CareerMailsModule::ClearTargets() {
  // Both go together, because the sets hold pointers to the matchers.
  m_TargetSets.clear();
  m_Matchers.clear();
}

void CareerMailsModule::AddTarget(const char* query, const KIV::GVariant& value) {
  // The sets keep raw pointers to elements of m_Matchers, so the number of elements is capped:
  // growth that moved them would leave those pointers dangling. A target beyond the cap is dropped
  // silently.
  if (m_Matchers.size() >= kReservedMatchers) return;
  m_Matchers.emplace_back(CObjectId(query), value);
  TextNews::DefaultTargetMatcher* matcher = &m_Matchers.back();
  TargetSet set;
  // Title and content share one matcher, so both halves of a mail are asked for about the same
  // fact.
  set.Insert(kMailTitle, matcher);
  set.Insert(kMailContent, matcher);
  m_TargetSets.push_back(std::move(set));
}

void CareerMailsModule::SetUpTutorialTargets() {
  ClearTargets();
  // Each query gets a set of its own, so one sender can deliver several tutorial mails in the same
  // pass.
  for (const char* query : {"TutorialRaceAvailableBool", "TutorialSpecialOpponentAvailableBool",
                            "TutorialChampScoreAvailableBool", "TutorialTwoRaceAvailableBool",
                            "TutorialStartingGateAvailableBool", "TutorialHoleShotAvailableBool"}) {
    AddTarget(query, TextNews::BoolOperand(true));
  }
}

void CareerMailsModule::SetUpRaceTargets(ITextNewsManagerModule* news) {
  ClearTargets();
  if (news == nullptr) return;
  const CObjectId seasonEnded("SeasonEndedBool");
  const CObjectId teamChanged("PlayerHasChangedTeamBool");
  auto addSeasonOrTeam = [&]() {
    // The end of the season takes precedence over a team change. Otherwise a team target is always
    // added, with true or false as its value, so news can also exist for a player who stayed.
    if (news->TestBool(seasonEnded, true)) {
      AddTarget("SeasonEndedBool", TextNews::BoolOperand(true));
    } else {
      AddTarget("PlayerHasChangedTeamBool", TextNews::BoolOperand(news->TestBool(teamChanged, true)));
    }
  };
  // A debut season asks for this one target only; transfer and title news are left out.
  if (news->TestBool(CObjectId("IsDebutSeasonBool"), true)) {
    addSeasonOrTeam();
    return;
  }
  // Each condition adds a separate set, and their order is the order in which a sender's mails are
  // stored. With a race before the transfer, an MX1 title and the season still running, three sets
  // result: transfer, title, team.
  if (news->TestBool(CObjectId("RaceBeforeTransferBool"), true)) AddTarget("RaceBeforeTransferBool", TextNews::BoolOperand(true));
  const CObjectId champWon("IsChampWonByPlayerInCategoryId");
  // The MX1 title is tested first, so at most one title target is added.
  if (news->TestOther(champWon, kMailMX1)) {
    AddTarget("IsChampWonByPlayerInCategoryId", TextNews::IdOperand(kMailMX1));
  } else if (news->TestOther(champWon, kMailMX2)) {
    AddTarget("IsChampWonByPlayerInCategoryId", TextNews::IdOperand(kMailMX2));
  }
  addSeasonOrTeam();
}

void CareerMailsModule::RunGenerationPass() {
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (m_pData == nullptr || news == nullptr || season == nullptr) return;
  std::vector<ITextNewsManagerModule::SenderNews> candidates;
  // The candidates are gathered once per pass; the target sets then select among each sender's
  // news.
  news->CollectNews(candidates, CObjectId("MailContext"));
  for (const ITextNewsManagerModule::SenderNews& sender : candidates) {
    for (const TargetSet& set : m_TargetSets) {
      std::vector<ITextNewsManagerModule::Request> requests;
      for (const auto& entry : set) requests.push_back({entry.key, entry.value});
      std::vector<ITextNewsManagerModule::Choice> chosen;
      // Every combination of sender and set draws from the same mail seed, so changing the order
      // of senders or sets changes which variants come out.
      news->GenerateNews(chosen, sender.news, requests, m_pData->m_iSeed, true);
      CObjectId title, content;
      for (const ITextNewsManagerModule::Choice& choice : chosen) {
        if (choice.variant == nullptr) continue;
        if (choice.target == kMailTitle) title = choice.variant->GetVariantId();
        if (choice.target == kMailContent) content = choice.variant->GetVariantId();
      }
      // Half a mail is never stored, yet the draw made for it has already been taken.
      if (title.IsEmpty() || content.IsEmpty()) continue;
      if (m_pData->m_uiMailCount >= static_cast<KIV::uint32>(m_pData->m_aoMails.Count())) {
        // A full box keeps the mails it has: the tutorial slots keep their read marks that way.
        MailsLog().Warning("mail box full (%u mails): a mail of this weekend is dropped", m_pData->m_uiMailCount);
        // Going on instead of leaving the loop keeps the remaining sets drawing, so the seed's
        // course does not depend on how full the box is.
        continue;
      }
      // The read mark is not set here: the mail takes over the mark its slot holds. ClearMails
      // resets it for ordinary mails and keeps it for tutorial ones.
      Mail& mail = m_pData->m_aoMails[static_cast<int>(m_pData->m_uiMailCount++)];
      // The event index is stored because the texts and the team manager's team must refer to this
      // weekend, even when the mail is opened later.
      mail.m_iEventIndex = season->GetCurrentEventIndex();
      mail.m_oTitleId = title;
      mail.m_oContentId = content;
      mail.m_oSenderId = sender.sender;
    }
  }
}

void CareerMailsModule::GenerateMails() {
  // Tutorial mails go first so that they fill the lower slots, where their kept read marks are
  // found again after a ClearMails. Listed from the newest, they come after the race mails.
  // Nothing is emptied here; both passes append.
  SetUpTutorialTargets();
  RunGenerationPass();
  SetUpRaceTargets(FindModuleOf<ITextNewsManagerModule>(handler));
  RunGenerationPass();
}

KIV::uint32 CareerMailsModule::GetMailCount() { return m_pData != nullptr ? m_pData->m_uiMailCount : 0; }

void CareerMailsModule::ClearMails() {
  if (m_pData == nullptr) return;
  for (KIV::uint32 i = 0; i < m_pData->m_uiMailCount && i < static_cast<KIV::uint32>(m_pData->m_aoMails.Count()); ++i) {
    Mail& mail = m_pData->m_aoMails[static_cast<int>(i)];
    // The sender has to be tested before it is wiped below, or a tutorial's read mark would be
    // lost too.
    if (mail.m_oSenderId != kTutorial) mail.m_bRead = false;
    mail.m_iEventIndex = 0;
    mail.m_oTitleId = CObjectId();
    mail.m_oContentId = CObjectId();
    mail.m_oSenderId = CObjectId();
  }
  m_pData->m_uiMailCount = 0;
}

void CareerMailsModule::GetMailTitle(KIV::uint32 index, TextLib::TextEntry& out) {
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  const Mail* mail = MailAt(m_pData, index);
  // The mail's own event index is used rather than the season's current one, so an old mail keeps
  // the facts of its weekend.
  if (news != nullptr && mail != nullptr) news->ResolveText(mail->m_iEventIndex, mail->m_oTitleId, out);
}

void CareerMailsModule::GetMailContent(KIV::uint32 index, TextLib::TextEntry& out) {
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  const Mail* mail = MailAt(m_pData, index);
  if (news != nullptr && mail != nullptr) news->ResolveText(mail->m_iEventIndex, mail->m_oContentId, out);
}

void CareerMailsModule::GetSenderText(KIV::uint32 index, TextLib::TextEntry& out, KIV::uint32 item) {
  auto* news = FindModuleOf<ITextNewsManagerModule>(handler);
  const Mail* mail = MailAt(m_pData, index);
  const DB::CareerTextsSender* sender = mail != nullptr ? DB::FindCareerTextsSender(mail->m_oSenderId) : nullptr;
  // The item selects one of the sender's text lines; a number past the last leaves out unchanged.
  if (news == nullptr || sender == nullptr || item >= static_cast<KIV::uint32>(sender->m_TextVariants.Count())) return;
  news->ResolveText(mail->m_iEventIndex, sender->m_TextVariants[static_cast<int>(item)], out);
}

CObjectId CareerMailsModule::MailTeam(KIV::uint32 index) {
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  const Mail* mail = MailAt(m_pData, index);
  if (season == nullptr || mail == nullptr) return CObjectId();
  // The personal manager and the tutorial go with the player, so they show the team of today.
  if (mail->m_oSenderId == kPersonalManager || mail->m_oSenderId == kTutorial) return season->GetCurrentTeamId();
  // A team manager's mail belongs to the team recorded for its event: the index leads to the
  // season's event, its weekend to the event info, and that to the team. A mail from event 3
  // therefore still shows that event's team after a later transfer. Any other sender has no team
  // and gets an empty id.
  if (mail->m_oSenderId != kTeamManager || mail->m_iEventIndex < 0) return CObjectId();
  const DB::CareerSeason* record = DB::FindCareerSeason(season->GetSeasonId());
  // The index is read against the current season's event list, so it is bounded before use.
  if (record == nullptr || mail->m_iEventIndex >= record->m_CareerEventsList.m_Entries.Count()) return CObjectId();
  const DB::CareerEvent* event = record->m_CareerEventsList.m_Entries[mail->m_iEventIndex];
  const GameData::CareerSeasonEventInfo* info = event != nullptr ? season->FindEventInfo(event->m_Weekend) : nullptr;
  return info != nullptr ? info->m_oTeamId : CObjectId();
}

void CareerMailsModule::GetSenderTeamName(KIV::uint32 index, TextLib::TextEntry& out) {
  const DB::Team* team = DB::FindTeam(MailTeam(index));
  // When no team is found, out keeps what the caller passed in.
  if (team != nullptr) out = team->m_Name;
}

const char* CareerMailsModule::GetSenderPicture(KIV::uint32 index) {
  const Mail* mail = MailAt(m_pData, index);
  if (mail == nullptr) return nullptr;
  // Tutorials borrow the picture of the personal manager chosen in the player's profile.
  if (mail->m_oSenderId == kPersonalManager || mail->m_oSenderId == kTutorial) {
    auto* profile = FindModuleOf<IMyZEProfile>(handler);
    const DB::PersonalManager* manager = profile != nullptr ? DB::FindPersonalManager(profile->GetRiderManager()) : nullptr;
    return manager != nullptr ? manager->m_Picture.c_str() : nullptr;
  }
  if (mail->m_oSenderId == kTeamManager) {
    // Team managers are looked up by team id, so the picture follows the same event-based team as
    // the name and logo.
    const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(MailTeam(index));
    return manager != nullptr ? manager->m_Picture.c_str() : nullptr;
  }
  return nullptr;
}

const char* CareerMailsModule::GetSenderTeamLogo(KIV::uint32 index) {
  const DB::Team* team = DB::FindTeam(MailTeam(index));
  return team != nullptr ? team->m_Logo.c_str() : nullptr;
}

bool CareerMailsModule::IsMailRead(KIV::uint32 index) {
  const Mail* mail = MailAt(m_pData, index);
  // An index outside the box counts as unread.
  return mail != nullptr && mail->m_bRead;
}

void CareerMailsModule::MarkMailRead(KIV::uint32 index) {
  // The mark belongs to the storage slot, while the index counts from the newest mail and shifts
  // as mails arrive: with three mails index 0 is slot 2, and after two more that mail is index 2.
  // An index must not be kept across GenerateMails.
  if (Mail* mail = MailAt(m_pData, index)) mail->m_bRead = true;
}
