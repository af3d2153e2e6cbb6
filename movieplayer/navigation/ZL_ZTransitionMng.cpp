/*
 * Queues the transitions a movie requests and settles them one at a time. AddTransition has each
 * request judged on arrival and stores the accepted ones without gaps from slot 0. Frame picks one
 * and either performs it and empties the queue, or starts the exit animation and records its slot
 * in m_iRunningExit. That index holds further frame steps back until OnMovieEnd completes the
 * transition and resets the table. Pad navigation is disabled as soon as a request is accepted.
 */
#include "movieplayer/navigation/ZL_ZTransitionMng.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "flow/menu/MenuTransitionBehaviour.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/views/ZL_ZView.h"

namespace {
// Names compared over at most the 32 characters an entry keeps.
bool TransitionNameEquals(const char* a, const char* b) {
  for (int i = 0; i < ZTransitionEntry::kNameSize; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    if (a[i] == '\0') return true;
  }
  // Reaching here means 32 equal characters, so a longer name matches the shortened copy in an
  // entry.
  return true;
}
}  // namespace

void ZTransitionEntry::GetName(char out[kNameSize + 1]) const {
  std::memcpy(out, name, kNameSize);
  out[kNameSize] = '\0';
}

CZL_ZTransitionMng::CZL_ZTransitionMng(CZL_ZFlashFile* file) : m_pFile(file) {}

CZL_ZDefaultTransitionBehaviour* CZL_ZTransitionMng::GetBehaviour() const {
  if (m_pBehaviour != nullptr) return m_pBehaviour;
  // The player's, read when asked: movies loaded ahead of the application's installation have it too.
  CZL_ZPlayer* player = m_pFile != nullptr ? m_pFile->GetPlayer() : nullptr;
  return player != nullptr ? player->GetTransitionBehaviour() : nullptr;
}

// Leaves the navigation's disabled flag and a behaviour set here as they are.
void CZL_ZTransitionMng::Reset() {
  for (ZTransitionEntry& entry : m_entries) entry = ZTransitionEntry();
  m_uPending = 0;
  m_iRunningExit = -1;
}

int CZL_ZTransitionMng::CountActive() const {
  int n = 0;
  for (const ZTransitionEntry& entry : m_entries) n += entry.active != 0 ? 1 : 0;
  return n;
}

void CZL_ZTransitionMng::SetNavigationDisabled(bool on) {
  if (CZL_ZNavigationMng* navigation = m_pFile != nullptr ? m_pFile->GetNavigationManager() : nullptr) {
    navigation->SetNavigationDisabled(on);
  }
}

// The view answers first and the behaviour is asked only if the view is undecided. The result can
// still be kUndecided, which AddTransition accepts and Frame treats like kAtOnce.
KIV::int32 CZL_ZTransitionMng::Decide(const ZTransitionEntry& entry) {
  CZL_ZDefaultTransitionBehaviour* behaviour = GetBehaviour();
  char name[ZTransitionEntry::kNameSize + 1];
  entry.GetName(name);
  KIV::int32 result = kUndecided;
  if (CZL_ZView* view = m_pFile != nullptr ? m_pFile->GetView() : nullptr) {
    ZMovieEvent event;
    event.name = name;
    event.source = entry.target;
    result = view->OnMovieEventRecord(event);
  }
  if (result == kUndecided && behaviour != nullptr) result = behaviour->CanGoTo(name);
  return result;
}

void CZL_ZTransitionMng::AddTransition(const char* name, KIV::int32 key, CZL_ZPlacedObj* target,
                                       const KIV::CObjectId& identifier) {
  if (name == nullptr) name = "";
  int slot = 0;
  // Stopping at the first inactive slot is enough because active entries have no gaps. Duplicates
  // are looked for on the way, so a repeated request is ignored without a warning even when the
  // table is full.
  for (; slot < ZL_MAX_TRANSITION_PENDING && m_entries[slot].active != 0; ++slot) {
    const ZTransitionEntry& e = m_entries[slot];
    if (!TransitionNameEquals(e.name, name) || e.key != key || !(e.identifier == identifier)) continue;
    // An entry stored without a target also counts as the same request if the new target bears the
    // entry's name.
    const bool sameTarget = e.target == target || (e.target == nullptr && target != nullptr && TransitionNameEquals(e.name, target->GetName()));
    if (sameTarget) return;
  }
  if (slot == ZL_MAX_TRANSITION_PENDING) {
    ZPlayerLog().Warning("%s: more than %d transitions wait at once: \"%.32s\" is dropped",
                         m_pFile != nullptr ? m_pFile->GetName() : "", ZL_MAX_TRANSITION_PENDING, name);
    return;
  }
  ZTransitionEntry& entry = m_entries[slot];
  entry = ZTransitionEntry();
  // A name of 32 or more characters leaves no terminator, so readers must use GetName or limit the
  // length.
  std::strncpy(entry.name, name, ZTransitionEntry::kNameSize);
  entry.key = key;
  entry.target = target;
  entry.identifier = identifier;
  const KIV::int32 decision = Decide(entry);
  // The slot isn't active yet, so a refused request leaves it free for the next one.
  if (decision == kRefused) return;
  entry.active = 1;
  entry.result = decision;
  SetNavigationDisabled(true);
  ++m_uPending;
}

// Needs a non-null m_pFile, which Frame has checked. The early returns leave m_iRunningExit set,
// so the transition still completes in OnMovieEnd.
void CZL_ZTransitionMng::StartExit(const ZTransitionEntry& entry) {
  CZL_ZBinParser* parser = m_pFile->GetParser();
  CZL_ZView* view = m_pFile->GetView();
  if (CZL_ZNavigationMng* navigation = m_pFile->GetNavigationManager()) navigation->SetInputEnabled(false);
  if (parser == nullptr) return;
  char label[ZTransitionEntry::kNameSize + 16];
  int frame = -1;
  // With navigation number 3 only "FRM_EXIT3" is tried. Without a number, an entry named "Shop"
  // tries "FRM_Shop_EXIT" and then plain "FRM_EXIT".
  if (view != nullptr && view->GetNavigationNumber() >= 1) {
    std::snprintf(label, sizeof label, "%s%d", "FRM_EXIT", view->GetNavigationNumber());
    frame = parser->FindFrameLabel(label, nullptr);
    if (frame < 0) {
      ZPlayerLog().Warning("%s: no exit label %s: the transition waits for the movie to close", m_pFile->GetName(), label);
      return;
    }
  } else {
    // The entry's name may fill its 32 characters without a terminator.
    std::snprintf(label, sizeof label, "FRM_%.*s_EXIT", ZTransitionEntry::kNameSize, entry.name);
    frame = parser->FindFrameLabel(label, nullptr);
    if (frame < 0) frame = parser->FindFrameLabel("FRM_EXIT", nullptr);
    if (frame < 0) {
      ZPlayerLog().Warning("%s: no exit label for the transition \"%.32s\"", m_pFile->GetName(), entry.name);
      return;
    }
  }
  // The jump is queued ahead of the play action, so that playing goes on from the exit frame.
  if (CZL_ZActionGoToFrame* go = NewGoToFrameAction(m_pFile, nullptr)) {
    go->SetFrame(static_cast<KIV::uint16>(frame));
    m_pFile->QueueAction(go);
  }
  if (CZL_ZActionPlay* play = NewPlayAction(m_pFile, nullptr)) m_pFile->QueueAction(play);
}

void CZL_ZTransitionMng::Frame() {
  CZL_ZDefaultTransitionBehaviour* behaviour = GetBehaviour();
  if (m_uPending == 0 || m_iRunningExit >= 0 || m_pFile == nullptr) return;
  CZL_ZView* view = m_pFile->GetView();
  if (view != nullptr && !view->CanStartTransitions()) return;
  int chosen = -1;
  // The highest positive key wins and a tie goes to the earlier slot: keys 0, 5, 5 choose slot 1.
  // With no positive key slot 0 is taken, which is active whenever something is pending.
  for (int i = 0; i < ZL_MAX_TRANSITION_PENDING; ++i) {
    const ZTransitionEntry& e = m_entries[i];
    if (e.active == 0 || e.key <= 0) continue;
    if (chosen < 0 || e.key > m_entries[chosen].key) chosen = i;
  }
  if (chosen < 0) chosen = 0;
  ZTransitionEntry& entry = m_entries[chosen];
  if (entry.result == kAfterExit) {
    // The entry must stay in the table, since OnMovieEnd reads it through this index.
    m_iRunningExit = chosen;
    StartExit(entry);
    return;
  }
  const bool carried = view != nullptr && view->PerformTransition(&entry);
  if (!carried && behaviour != nullptr) {
    // Decided at once and not taken by the view: the behaviour carries it out.
    char name[ZTransitionEntry::kNameSize + 1];
    entry.GetName(name);
    behaviour->RaiseLabel(name);
    // Navigation is given back only on this path; when the view carries the transition out, it
    // stays disabled.
    SetNavigationDisabled(false);
  }
  // Requests that were not chosen are discarded too: of three waiting, one is performed and two
  // are dropped.
  for (ZTransitionEntry& e : m_entries) e.active = 0;
  m_uPending = 0;
}

bool CZL_ZTransitionMng::OnMovieEnd() {
  CZL_ZDefaultTransitionBehaviour* behaviour = GetBehaviour();
  if (m_pFile == nullptr) return false;
  CZL_ZView* view = m_pFile->GetView();
  if (m_iRunningExit >= 0) {
    // Copied so that the name outlives any change to the table during the calls below.
    const ZTransitionEntry entry = m_entries[m_iRunningExit];
    // Unlike in Frame, the view's result is not looked at: the behaviour raises the label as well.
    if (view != nullptr) view->PerformTransition(&entry);
    if (behaviour != nullptr) {
      char name[ZTransitionEntry::kNameSize + 1];
      entry.GetName(name);
      behaviour->RaiseLabel(name);
    }
    SetNavigationDisabled(true);
    Reset();
    return true;
  }
  KIV::int32 answer = kUndecided;
  if (view != nullptr) answer = view->OnNamedMovieEvent("MOVIEEND");
  if (answer == kUndecided && behaviour != nullptr) answer = behaviour->CanGoTo("MOVIEEND");
  // Any answer but a refusal goes ahead, even kUndecided or kAfterExit, as the movie has already
  // ended. Without a behaviour nothing can raise the label, so the result is false whatever the
  // view said.
  if (answer == kRefused || behaviour == nullptr) return false;
  behaviour->RaiseLabel("MOVIEEND");
  SetNavigationDisabled(true);
  return true;
}
