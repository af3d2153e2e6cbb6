/*
 * Writes the text of one player's score cell from the current online event. Both Fill methods try
 * ShowQualifyingTime first once the qualifying has completed, and write the empty text when no
 * branch has produced a score. The championship filler adds a branch for the time before that,
 * which shows points from the standings. A helper that returns false has written nothing, so the
 * caller can still choose another text.
 */
#include "screens/online/BaseScoreFiller.h"

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/text/TextEntry.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/online/BaseLobbySorter.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

// The cast is unchecked: score must really be a WrappedProperty holding a TextEntry. Both fillers
// test it for null before coming here.
TextLib::TextEntry& ScoreTextOf(Widgets::DataView::IModel* score) {
  return static_cast<Widgets::DataView::WrappedProperty<TextLib::TextEntry>*>(score)->ValueRef();
}

void ShowScore(Widgets::DataView::IModel* score, const TextLib::TextEntry& text) {
  score->SetChanged(true);
  ScoreTextOf(score) = text;
}

// The qualifying time of the participant, when the qualifying has completed and he set a valid one.
bool ShowQualifyingTime(GameData::EventContainer* current, const GameData::Participant* participant,
                        Widgets::DataView::IModel* score) {
  if (!LobbyResults::IsQualifyingCompleted(current)) return false;
  const GameData::EventResult* results = LobbyResults::FindQualifyingResults(current);
  const GameData::ItemResults* item = results != nullptr ? results->FindParticipant(participant->GetId()) : nullptr;
  // The class test has to come before the static_cast below, since BestLapTime exists just in
  // qualifying items.
  if (item == nullptr || !item->IsA(GameData::BaseQualifyingItemResults::s_ClassID)) return false;
  const float best = static_cast<const GameData::BaseQualifyingItemResults*>(item)->BestLapTime;
  // Written as a negated comparison so that a NaN is refused along with zero and negative times.
  if (!(best > 0.0f)) return false;
  float rounded = best;
  RoundToDecimals(best, &rounded, 3);
  score->SetChanged(true);
  TextLib::TextEntry::SetTimeSeconds(ScoreTextOf(score), rounded, 3, "TIME_FORMAT_2", 0);
  return true;
}

const TextLib::TextEntry& ScoreEmptyText() {
  // Built on the first call and shared by all rows afterwards; callers get a reference that stays
  // valid.
  static const TextLib::TextEntry text = TextLib::TextEntry::FromKey("EMPTY_STRING", 5);
  return text;
}

}  // namespace

void QuickRaceScoreFiller::Fill(IOnlineModule* onlineModule, const GameData::Participant* participant,
                                Widgets::DataView::IModel* score) {
  // With no participant the cell keeps its former text; it is not emptied.
  if (score == nullptr || participant == nullptr) return;
  if (Screens::GetCurrentOnlineSession() != nullptr) {
    GameData::EventContainer* current = Screens::GetOnlineCurrentEvent(onlineModule);
    if (current != nullptr && ShowQualifyingTime(current, participant, score)) return;
  }
  ShowScore(score, ScoreEmptyText());
}

void ChampionshipScoreFiller::Fill(IOnlineModule* onlineModule, const GameData::Participant* participant,
                                   Widgets::DataView::IModel* score) {
  if (score == nullptr || participant == nullptr) return;
  const ONLINE::OnlineSessionBase* session = Screens::GetCurrentOnlineSession();
  GameData::EventContainer* current = Screens::GetOnlineCurrentEvent(onlineModule);
  if (session != nullptr && !session->IsEnding() && current != nullptr) {
    // Once qualifying has completed, points are no longer considered: a player without a valid
    // time gets the empty text, even if the standings hold points for him.
    if (LobbyResults::IsQualifyingCompleted(current)) {
      if (ShowQualifyingTime(current, participant, score)) return;
    } else {
      const GameData::EventResult* standings =
          GameData::FindEventResult(current, GameData::ContainerClass::ChampionshipContainer);
      const GameData::ItemResults* item = standings != nullptr ? standings->FindParticipant(participant->GetId()) : nullptr;
      // A player missing from the standings, or listed with another item class, leaves the branch
      // and gets the empty text.
      if (item != nullptr && item->IsA(GameData::ChampItemResults::s_ClassID)) {
        score->SetChanged(true);
        ScoreTextOf(score).SetInt(static_cast<KIV::int32>(static_cast<const GameData::ChampItemResults*>(item)->ChampPoints), 0);
        return;
      }
    }
  }
  ShowScore(score, ScoreEmptyText());
}
