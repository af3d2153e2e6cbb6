/*
 * Turns the action records of a movie's tags into action objects. ParseTag hands a tag's bytes to
 * DoAction, which reads one record at a time, has the matching Action method build the object and
 * then either queues it or appends it to a chain. Queued actions aim at the timeline the parser is
 * stepping at that moment, so the parser's current timeline must be set before a tag is read. Pool
 * and queue are those of the movie given by ShowingFile.
 */
#include "movieplayer/actions/ZL_ZBinAction.h"

#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

// False means that the tag is of another kind and nothing was read from it.
bool CZL_ZBinAction::ParseTag(const Kzf::TagView& tag) {
  if (tag.code != Kzf::kDoAction) return false;
  Kzf::Reader cursor(tag);
  DoAction(cursor, nullptr);
  return true;
}

// A sprite can be shown by a movie other than the one this parser reads, as with an imported
// sprite. Its actions belong in the queue and pool of the movie that displays it; if a link on the
// way there is missing, m_pFile serves.
CZL_ZFlashFile* CZL_ZBinAction::ShowingFile() const {
  SpritePlayback* timeline = m_pParser->GetCurrentTimeline();
  if (timeline != nullptr && timeline->owner != nullptr && timeline->owner->GetDisplayList() != nullptr &&
      timeline->owner->GetDisplayList()->GetFlashFile() != nullptr) {
    return timeline->owner->GetDisplayList()->GetFlashFile();
  }
  return m_pFile;
}

// Appends at the tail, because the records must run in the order they were read. A null action or
// chain changes nothing.
void CZL_ZBinAction::AddAction(CZL_ZAction* action, CZL_ZAction** chain) {
  if (action == nullptr || chain == nullptr) return;
  if (*chain == nullptr) {
    *chain = action;
    return;
  }
  CZL_ZAction* last = *chain;
  while (last->GetNext() != nullptr) last = last->GetNext();
  last->SetNext(action);
}

void CZL_ZBinAction::DoAction(Kzf::Reader& cursor, CZL_ZAction** chain) {
  CZL_ZFlashFile* file = ShowingFile();
  // Chained actions are templates without a timeline of their own; CZL_ZActionReference sets the
  // target when it runs one.
  SpritePlayback* target = chain != nullptr ? nullptr : m_pParser->GetCurrentTimeline();
  Kzf::ActionRecord record;
  for (;;) {
    const Kzf::ActionStep step = Kzf::ReadAction(cursor, &record);
    if (step == Kzf::kActionListEnd) return;
    // Actions built before this point stay queued or chained; only the records behind it are lost.
    if (step == Kzf::kActionStopped) {
      ZPlayerLog().Error("%s: an action list that cannot be read past its code 0x%02X: the rest is dropped",
                         m_pFile->GetName(), record.code);
      return;
    }
    CZL_ZAction* action = nullptr;
    switch (record.code) {
      case Kzf::kActionNextFrame: action = ActionNextFrame(target); break;
      case Kzf::kActionPrevFrame: action = ActionPrevFrame(target); break;
      case Kzf::kActionPlay: action = ActionPlay(target); break;
      case Kzf::kActionStop: action = ActionStop(target); break;
      case Kzf::kActionStopSounds: action = ActionStopSounds(target); break;
      case Kzf::kActionPop: action = ActionPop(target); break;
      case Kzf::kActionGetVariable: action = ActionGetVariable(target); break;
      case Kzf::kActionGetMember: action = ActionGetMember(target); break;
      case Kzf::kActionCallMethod: action = ActionCallMethod(target); break;
      case Kzf::kActionGoToFrame: action = ActionGoToFrame(target, record); break;
      case Kzf::kActionGetURL: action = ActionGetURL(target, record); break;
      case Kzf::kActionGoToLabel: action = ActionGoToLabel(target, record); break;
      case Kzf::kActionPush: action = ActionPush(target, record); break;
      default: break;
    }
    // Covers codes without a case above as well as a block that could not be had; reading goes on
    // with the next record.
    if (action == nullptr) continue;
    if (chain != nullptr) {
      AddAction(action, chain);
    } else if (file != nullptr) {
      file->QueueAction(action);
    } else {
      // Nobody would own the action here. Null matches the file it was made with, as Make and
      // Release must agree.
      action->Release(nullptr);
    }
  }
}

CZL_ZAction* CZL_ZBinAction::ActionNextFrame(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionNextFrame>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionPrevFrame(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionPrevFrame>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionPlay(SpritePlayback* target) { return NewPlayAction(ShowingFile(), target); }
// For a chained template the target is null, so NewStopAction stops no sprite while the chain is
// being built.
CZL_ZAction* CZL_ZBinAction::ActionStop(SpritePlayback* target) { return NewStopAction(ShowingFile(), target); }
CZL_ZAction* CZL_ZBinAction::ActionStopSounds(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionStopSounds>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionPop(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionPop>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionGetVariable(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionGetVariable>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionGetMember(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionGetMember>(ShowingFile(), target);
}
CZL_ZAction* CZL_ZBinAction::ActionCallMethod(SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionCallMethod>(ShowingFile(), target);
}

CZL_ZAction* CZL_ZBinAction::ActionGoToFrame(SpritePlayback* target, const Kzf::ActionRecord& record) {
  CZL_ZActionGoToFrame* action = NewGoToFrameAction(ShowingFile(), target);
  if (action != nullptr) action->SetFrame(record.frame);
  return action;
}

// The record's label carries the URL and its target the level text, which is unrelated to the
// timeline in the target parameter. The action only keeps both texts: its DoAction does nothing
// and returns false.
CZL_ZAction* CZL_ZBinAction::ActionGetURL(SpritePlayback* target, const Kzf::ActionRecord& record) {
  auto* action = CZL_ZAction::Make<CZL_ZActionGetURL>(ShowingFile(), target);
  if (action != nullptr) {
    action->SetURL(record.label);
    action->SetLevel(record.target);
  }
  return action;
}

CZL_ZAction* CZL_ZBinAction::ActionGoToLabel(SpritePlayback* target, const Kzf::ActionRecord& record) {
  CZL_ZActionGoToLabel* action = NewGoToLabelAction(ShowingFile(), target);
  if (action != nullptr) action->SetLabel(record.label);
  return action;
}

CZL_ZAction* CZL_ZBinAction::ActionPush(SpritePlayback* target, const Kzf::ActionRecord& record) {
  CZL_ZActionPush* action = NewPushAction(ShowingFile(), target);
  if (action == nullptr) return nullptr;
  ZValue value;
  // The record's push type is used directly as the value's type, so the two numberings have to
  // agree for the cases below.
  value.type = record.pushType;
  switch (record.pushType) {
    // Stores the pointer itself, where SetURL and SetLabel copy the characters.
    case Kzf::kPushString: value.value.string = record.string; break;
    case Kzf::kPushFloat: value.value.f = static_cast<float>(record.number); break;
    case Kzf::kPushBoolean: value.value.b = static_cast<KIV::uint8>(record.integer != 0 ? 1 : 0); break;
    case Kzf::kPushDouble: value.value.d = record.number; break;
    case Kzf::kPushInteger: value.value.i = record.integer; break;
    // Registers and short constants share the 8-bit field, and the cast keeps the low byte: 300
    // would become 44.
    case Kzf::kPushRegister:
    case Kzf::kPushConstant8: value.value.u8 = static_cast<KIV::uint8>(record.integer); break;
    case Kzf::kPushConstant16: value.value.u16 = static_cast<KIV::uint16>(record.integer); break;
    // A push type not listed above becomes null, and CallMethod refuses a null method name.
    default: value.type = ZValue::kNull; break;
  }
  action->SetPushed(value);
  return action;
}
