/*
 * Runs a movie's timeline, clip and stack actions and manages their life in the action pool. A
 * null target stands for the main timeline, any other for a sprite. The kinds that move a timeline
 * find its parser with ParserOf, call GoToFrame and then have StepAfterGoTo play one frame. The
 * stack kinds share the running movie's value stack, so their order matters: GetVariable and
 * GetMember turn names into objects, and CallMethod turns a gotoAndPlay call into a new queued
 * go-to. Make and Release have to be given the same movie, since its pools supply and take back
 * the block.
 */
#include "movieplayer/actions/ZL_ZAction.h"

#include <cstring>

#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"

const KIV::CObjectId CZL_ZAction::kNoError("NoError");
const KIV::CObjectId CZL_ZAction::kActionIsNull("ActionIsNull");
const KIV::CObjectId CZL_ZAction::kNoPlacedObj("NoPlacedObj");
const KIV::CObjectId CZL_ZAction::kNoInterfaceProvided("NoInterfaceProvided");
const KIV::CObjectId CZL_ZAction::kDelay("Delay");

namespace {

// The caller owns the copy and frees it with delete[]. Null gives null; "abc" takes 4 bytes, as n
// + 1 carries the terminator along.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// The parser that steps a timeline: for a sprite, that of the movie whose dictionary holds the
// sprite character (the exporting movie for an imported sprite); else the running movie's.
CZL_ZBinParser* ParserOf(CZL_ZFlashFile* running, SpritePlayback* target) {
  if (target != nullptr && target->owner != nullptr && target->owner->GetCharacter() != nullptr) {
    CZL_ZCharacterMng* manager = target->owner->GetCharacter()->GetManager();
    if (manager != nullptr && manager->GetFlashFile() != nullptr && manager->GetFlashFile()->GetParser() != nullptr) {
      return manager->GetFlashFile()->GetParser();
    }
  }
  return running != nullptr ? running->GetParser() : nullptr;
}

// A sprite keeps its own position in its playback record; the parser is asked only for the main
// timeline and must not be null then.
int CurrentFrame(CZL_ZBinParser* parser, SpritePlayback* target) {
  return target != nullptr ? target->currentFrame : parser->GetCurrentFrame();
}

// After a go-to the target plays one frame at once, stopped or not (and stays as it was).
void StepAfterGoTo(CZL_ZFlashFile* running, CZL_ZBinParser* parser, SpritePlayback* target) {
  if (target != nullptr) {
    // The rate is the running movie's, even where the parser belongs to the movie that exported
    // the sprite. 25 frames a second give a timer of 0.04; a rate of 0 or less counts as 30, which
    // also keeps the division valid.
    const float rate = running->GetFrameRate() > 0.0f ? running->GetFrameRate() : 30.0f;
    target->timer = 1.0f / rate;
    // The flag is lowered for the step and put back afterwards, so a change made to it during
    // Parse does not last.
    const KIV::uint8 stopped = target->stopped;
    target->stopped = 0;
    parser->Parse(target);
    target->stopped = stopped;
    return;
  }
  running->ResetAccumulator();
  const bool stopped = parser->IsStopped();
  parser->SetStopped(false);
  // A result of -1 ends the movie on the main timeline only; for a sprite the result is not looked
  // at. OnMovieEnd runs before the stop flag is put back.
  if (parser->Parse(nullptr) == -1) running->OnMovieEnd();
  parser->SetStopped(stopped);
}

// The stack of the running movie.
CZL_ZValueStack* StackOf(CZL_ZFlashFile* file) { return file != nullptr ? file->GetValueStack() : nullptr; }

}  // namespace

void* CZL_ZAction::AllocateBlock(CZL_ZFlashFile* file, std::size_t size) {
  return CZL_ZMemoryPools::AllocBlock(file != nullptr ? file->GetPools() : nullptr, CZL_ZMemoryPools::kActions, size);
}

// The block belongs to a pool, so the destructor is called by hand and delete must not be used.
// m_pNext is read first because the object is gone after the destructor; ReleaseChain walks on
// with the returned pointer.
CZL_ZAction* CZL_ZAction::Release(CZL_ZFlashFile* file) {
  CZL_ZAction* next = m_pNext;
  this->~CZL_ZAction();
  CZL_ZMemoryPools::FreeBlock(file != nullptr ? file->GetPools() : nullptr, CZL_ZMemoryPools::kActions, this);
  return next;
}

void CZL_ZAction::ReleaseChain(CZL_ZAction* first, CZL_ZFlashFile* file) {
  while (first != nullptr) first = first->Release(file);
}

// Looks ahead through m_pNext, so the shortcut depends on the action still being linked to its
// successor when it runs. A go-to on another timeline does not count, and this one is then set
// playing as usual.
bool CZL_ZActionPlay::DoAction(CZL_ZFlashFile* file) {
  // A go-to right behind on the same timeline plays it already.
  if (m_pNext != nullptr && m_pNext->ChangesFrame() && m_pNext->GetTarget() == m_pTarget) return true;
  if (m_pTarget != nullptr) {
    m_pTarget->stopped = 0;
  } else if (file != nullptr && file->GetParser() != nullptr) {
    file->GetParser()->SetStopped(false);
  }
  return true;
}

bool CZL_ZActionStop::DoAction(CZL_ZFlashFile* file) {
  if (m_pTarget != nullptr) {
    m_pTarget->stopped = 1;
  } else if (file != nullptr && file->GetParser() != nullptr) {
    file->GetParser()->SetStopped(true);
  }
  return true;
}

bool CZL_ZActionGoToFrame::DoAction(CZL_ZFlashFile* file) {
  CZL_ZBinParser* parser = ParserOf(file, m_pTarget);
  if (parser == nullptr) return false;
  IZL_ZMovieHost* host = file->GetHost();
  // The focus survives the jump: its path of depths is looked for again after the step.
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  if (navigation != nullptr) navigation->SaveFocusPath();
  if (host != nullptr) host->RememberFocus();
  parser->GoToFrame(m_uFrame, m_pTarget);
  StepAfterGoTo(file, parser, m_pTarget);
  if (navigation != nullptr) navigation->RestoreFocusPath();
  if (host != nullptr) host->RestoreFocus();
  return true;
}

// The buffer is cleared first and the last byte is never written, so the text stays terminated: of
// a 30-character label the first 23 remain, and the search uses that shortened text. Null leaves
// an empty label.
void CZL_ZActionGoToLabel::SetLabel(const char* label) {
  std::memset(m_label, 0, sizeof m_label);
  if (label != nullptr) std::strncpy(m_label, label, sizeof m_label - 1);
}

bool CZL_ZActionGoToLabel::DoAction(CZL_ZFlashFile* file) {
  CZL_ZBinParser* parser = ParserOf(file, m_pTarget);
  if (parser == nullptr) return false;
  // Comes before the jump and the step, so that it applies to stops already pending and not to
  // what the new frame brings.
  file->CancelPendingStops();
  const int frame = parser->FindFrameLabel(m_label, m_pTarget);
  // An unknown label leaves the position alone; the timeline still plays its one step, and the
  // caller gets false.
  if (frame >= 0) parser->GoToFrame(frame, m_pTarget);
  StepAfterGoTo(file, parser, m_pTarget);
  return frame >= 0;
}

bool CZL_ZActionNextFrame::DoAction(CZL_ZFlashFile* file) {
  CZL_ZBinParser* parser = ParserOf(file, m_pTarget);
  if (parser == nullptr) return false;
  const int current = CurrentFrame(parser, m_pTarget);
  const int count = m_pTarget != nullptr ? (m_pTarget->definition != nullptr ? m_pTarget->definition->frameCount : 0)
                                         : file->GetFrameCount();
  // The before-first value is a marker and not a frame number, so it is tested ahead of the count
  // and leads to frame 0 instead of current + 1.
  if (current == SpritePlayback::kBeforeFirstFrame) {
    parser->GoToFrame(0, m_pTarget);
  } else if (current < count) {
    parser->GoToFrame(current + 1, m_pTarget);
  } else {
    return true;
  }
  StepAfterGoTo(file, parser, m_pTarget);
  return true;
}

bool CZL_ZActionPrevFrame::DoAction(CZL_ZFlashFile* file) {
  CZL_ZBinParser* parser = ParserOf(file, m_pTarget);
  if (parser == nullptr) return false;
  const int current = CurrentFrame(parser, m_pTarget);
  // Nothing lies before frame 0 or the before-first marker: both return true without a step. From
  // frame 5 the jump goes to 4.
  if (current == 0 || current == SpritePlayback::kBeforeFirstFrame) return true;
  parser->GoToFrame(current - 1, m_pTarget);
  StepAfterGoTo(file, parser, m_pTarget);
  return true;
}

bool CZL_ZActionRewind::DoAction(CZL_ZFlashFile* file) {
  if (file == nullptr) return false;
  // The whole movie restarts, whatever the target.
  file->Restart();
  if (!file->IsFrozen()) file->Freeze();
  return true;
}

bool CZL_ZActionStopSounds::DoAction(CZL_ZFlashFile* file) {
  if (file != nullptr) file->StopSounds(false);
  return true;
}

// The two texts are heap copies outside the pool block, so returning the block would not free
// them; Release gets here through the virtual destructor.
CZL_ZActionGetURL::~CZL_ZActionGetURL() {
  delete[] m_pURL;
  delete[] m_pLevel;
}

// Keeps its own copy, so the caller's text need not outlive the call. Null drops the old text, and
// GetURL then gives an empty string.
void CZL_ZActionGetURL::SetURL(const char* url) {
  delete[] m_pURL;
  m_pURL = CopyText(url);
}

void CZL_ZActionGetURL::SetLevel(const char* level) {
  delete[] m_pLevel;
  m_pLevel = CopyText(level);
}

bool CZL_ZActionSetEnable::DoAction(CZL_ZFlashFile*) {
  if (m_pObject != nullptr) m_pObject->SetEnable(m_bEnable != 0);
  return true;
}

// Lends its own target to the template for the run, so one template can serve several timelines;
// the target stays set until the next run. The template is not owned and has to outlive this
// action. A Play template looks ahead along its own chain, not along the reference's.
bool CZL_ZActionReference::DoAction(CZL_ZFlashFile* file) {
  if (m_pTemplate == nullptr) return false;
  m_pTemplate->SetTarget(m_pTarget);
  return m_pTemplate->DoAction(file);
}

bool CZL_ZActionPush::DoAction(CZL_ZFlashFile* file) {
  CZL_ZValueStack* stack = StackOf(file);
  return stack != nullptr && stack->Push(m_value);
}

bool CZL_ZActionPop::DoAction(CZL_ZFlashFile* file) {
  CZL_ZValueStack* stack = StackOf(file);
  return stack != nullptr && stack->Pop();
}

// Replaces the name on top of the stack by the object it finds. A failed search still pushes a
// value, made from a null object, so the depth stays right for the actions that follow.
bool CZL_ZActionGetVariable::DoAction(CZL_ZFlashFile* file) {
  CZL_ZValueStack* stack = StackOf(file);
  ZValue name;
  if (stack == nullptr || !stack->Pop(&name)) return false;
  CZL_ZDisplayList* list = file->GetDisplayList();
  IZL_ZActionScriptInterface* object = nullptr;
  // Only a string names a clip; any other value finds nothing.
  if (name.type == ZValue::kString && name.value.string != nullptr && list != nullptr) {
    if (std::strcmp(name.value.string, "_root") == 0) {
      object = list;
    } else {
      object = list->FindByName(name.value.string);
    }
  }
  stack->Push(ZValue::Object(object));
  return true;
}

// Expects the member name on top and its object below, and leaves one value in their place. The
// count is checked before the first Pop, so a stack that is too short stays untouched.
bool CZL_ZActionGetMember::DoAction(CZL_ZFlashFile* file) {
  CZL_ZValueStack* stack = StackOf(file);
  if (stack == nullptr || stack->Count() < 2) return false;
  ZValue name, object;
  stack->Pop(&name);
  stack->Pop(&object);
  IZL_ZActionScriptInterface* found = nullptr;
  if (object.type == ZValue::kObject && object.value.object != nullptr && name.type == ZValue::kString &&
      name.value.string != nullptr) {
    found = object.value.object->FindByName(name.value.string);
  }
  stack->Push(ZValue::Object(found));
  return true;
}

// From the top down the stack holds the method name, the object, the argument count and one
// argument. The count is taken off but not read: one argument is always popped.
bool CZL_ZActionCallMethod::DoAction(CZL_ZFlashFile* file) {
  CZL_ZValueStack* stack = StackOf(file);
  if (stack == nullptr || stack->Count() < 4) return false;
  ZValue method, object, count, argument;
  stack->Pop(&method);
  // How much a failure leaves behind depends on where it happens: here only the name is gone, at
  // an unknown method the argument remains, and at an argument of the wrong type all four are
  // gone.
  if (method.type == ZValue::kNull || method.type == ZValue::kUndefined) return false;
  stack->Pop(&object);
  stack->Pop(&count);
  if (method.type != ZValue::kString || method.value.string == nullptr ||
      std::strcmp(method.value.string, "gotoAndPlay") != 0) {
    return false;
  }
  stack->Pop(&argument);
  // Stays null for an object that is not a placed one, and the go-to then moves the main timeline.
  SpritePlayback* target = nullptr;
  if (object.type == ZValue::kObject && object.value.object != nullptr) {
    if (auto* placed = dynamic_cast<CZL_ZPlacedObj*>(object.value.object)) target = placed->GetPlayback();
  }
  CZL_ZAction* action = nullptr;
  if (argument.type == ZValue::kInteger) {
    CZL_ZActionGoToFrame* go = NewGoToFrameAction(file, target);
    // Frame numbers have 16 bits: 65541 becomes 5.
    if (go != nullptr) go->SetFrame(static_cast<KIV::uint16>(argument.value.i & 0xFFFF));
    action = go;
  } else if (argument.type == ZValue::kString) {
    CZL_ZActionGoToLabel* go = NewGoToLabelAction(file, target);
    if (go != nullptr) go->SetLabel(argument.value.string);
    action = go;
  } else {
    return false;
  }
  // The jump does not happen inside this call; it runs when the queue reaches the new action.
  if (action != nullptr) file->QueueAction(action);
  // The call leaves an undefined value as its result, so a Pop behind it has something to remove.
  argument.type = ZValue::kUndefined;
  stack->Push(argument);
  return true;
}

CZL_ZActionGoToFrame* NewGoToFrameAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionGoToFrame>(file, target);
}
CZL_ZActionGoToLabel* NewGoToLabelAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionGoToLabel>(file, target);
}
CZL_ZActionPlay* NewPlayAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionPlay>(file, target);
}
CZL_ZActionRewind* NewRewindAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionRewind>(file, target);
}
CZL_ZActionStop* NewStopAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  // A sprite that has not played a timed frame yet stops before it does.
  if (target != nullptr && target->timer < 0.0f) target->stopped = 1;
  return CZL_ZAction::Make<CZL_ZActionStop>(file, target);
}
CZL_ZActionPush* NewPushAction(CZL_ZFlashFile* file, SpritePlayback* target) {
  return CZL_ZAction::Make<CZL_ZActionPush>(file, target);
}
