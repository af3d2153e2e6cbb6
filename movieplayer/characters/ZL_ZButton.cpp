/*
 * Turns the state changes of a placed button into children, sounds and queued actions. States are
 * the bits 1 up, 2 over and 4 down, so a state can be tested directly against a record's mask.
 * Frame brings the children up to date, then plays the sound, then runs the actions; PostFrame
 * repeats only the first step. Records and action lists belong to the character and serve all its
 * instances, while the current, previous and displayed states live on each CZL_ZNavigationObj.
 * Init has to complete the masks before these steps rely on them.
 */
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/sound/ZL_ZSound.h"

#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZButtonSound.h"
#include "movieplayer/display/ZL_ZBinDisplayList.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/views/IZL_ZInterfaceA.h"

namespace {

// A displayed state of 0 shares no bit with any mask, so no record belongs to it and the next
// update builds all the children of the new state.
bool RecordBelongs(const ZButtonRecord& record, KIV::uint32 state) { return (record.mask & state) != 0; }

KIV::GMatrix ButtonProduct(const KIV::GMatrix& a, const KIV::GMatrix& b) {
  KIV::GMatrix out;
  a.Multiply(out, b);
  return out;
}
}  // namespace

const KIV::CObjectId CZL_ZButton::kPressedAction("FlinxActionButtonPressed");
const KIV::CObjectId CZL_ZButton::kReleasedAction("FlinxActionButtonReleased");


CZL_ZButton::CZL_ZButton(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kButton) {}

CZL_ZButton::~CZL_ZButton() {
  while (m_pRecords != nullptr) {
    ZButtonRecord* next = m_pRecords->next;
    delete m_pRecords;
    m_pRecords = next;
  }
  // The action chains are released through the movie's file, while the nodes that hold the
  // conditional chains are deleted here.
  CZL_ZFlashFile* file = m_pManager != nullptr ? m_pManager->GetFlashFile() : nullptr;
  CZL_ZAction::ReleaseChain(m_pStandardActions, file);
  m_pStandardActions = nullptr;
  while (m_pConditional != nullptr) {
    CZL_ZButtonCondAction* next = m_pConditional->next;
    CZL_ZAction::ReleaseChain(m_pConditional->actions, file);
    delete m_pConditional;
    m_pConditional = next;
  }
  delete m_pSound;
  m_pSound = nullptr;
}

void CZL_ZButton::AddRecord(const ZButtonRecord& record) {
  auto* added = new ZButtonRecord(record);
  // The copy carries the caller's next pointer, which must not leak into this list.
  added->next = nullptr;
  ZButtonRecord** link = &m_pRecords;
  while (*link != nullptr && (*link)->depth <= added->depth) link = &(*link)->next;
  added->next = *link;
  *link = added;
  // Collects the masks as they were given; bits that Init fills in later are not added here.
  m_uCombinedMask |= added->mask;
}

// Takes ownership: the destructor deletes the node and releases its chain. Appending at the tail
// makes FrameButton queue matching lists in the order they were added.
void CZL_ZButton::AddAction(CZL_ZButtonCondAction* action) {
  if (action == nullptr) return;
  action->next = nullptr;
  CZL_ZButtonCondAction** link = &m_pConditional;
  while (*link != nullptr) link = &(*link)->next;
  *link = action;
}

bool CZL_ZButton::SetButtonSound(CZL_ZButtonSound* sound) {
  if (m_pSound != nullptr) return false;
  m_pSound = sound;
  return true;
}

void CZL_ZButton::Init() {
  if (IsInitialised()) return;
  CZL_ZCharacter::Init();
  // The three flags are gathered in a pass of their own because the next loop changes the masks,
  // and a bit filled in for one record must not count as defined for another.
  bool over = false, down = false, hit = false;
  for (const ZButtonRecord* r = m_pRecords; r != nullptr; r = r->next) {
    over = over || (r->mask & 2) != 0;
    down = down || (r->mask & 4) != 0;
    hit = hit || (r->mask & kHitArea) != 0;
  }
  for (ZButtonRecord* r = m_pRecords; r != nullptr; r = r->next) {
    // A missing look borrows from one that exists. With masks 1 and 8 only, the up record becomes
    // 7 and shows in all three states; with an over record but no down record, mask 2 becomes 6.
    // Running Init again after Uninit changes nothing, as the filled bits are then found.
    if (over && !down) {
      if ((r->mask & 2) != 0) r->mask |= 4;
    } else if (down && !over) {
      if ((r->mask & 4) != 0) r->mask |= 2;
    } else if (!over && !down) {
      if ((r->mask & 1) != 0) r->mask |= 2 | 4;
    }
    // Without a hit record the up records serve as the hit area, so a lone record of mask 1 ends
    // as 15.
    if (!hit && (r->mask & 1) != 0) r->mask |= kHitArea;
  }
}

// Some indexes share a change: 1 and 6 both mean over to up, 3 and 4 both mean down to over, and 5
// covers what 0 and 2 test separately. An unchanged state matches none of them.
bool CZL_ZButton::ConditionMatches(int index, KIV::uint8 state, KIV::uint8 previous) {
  constexpr KIV::uint8 up = 1, over = 2, down = 4;
  switch (index) {
    case 0: return state == down && previous == up;
    case 1: return state == up && previous == over;
    case 2: return state == down && previous == over;
    case 3:
    case 4: return state == over && previous == down;
    case 5: return state == down && (previous == over || previous == up);
    case 6: return state == up && previous == over;
    case 7: return state == over && previous == up;
    case 8: return state == up && previous == down;
    default: return false;
  }
}

// An unchanged state gives -1, and so does down straight to up (4 to 1), which has no sound of its
// own.
int CZL_ZButton::SoundEntry(KIV::uint8 state, KIV::uint8 previous) {
  if (state == 1 && previous == 2) return 0;
  if (state == 2 && previous == 1) return 1;
  if (state == 4 && (previous == 1 || previous == 2)) return 2;
  if (state == 2 && previous == 4) return 3;
  return -1;
}

// The list is sorted by depth, so this is the hit record with the lowest depth. Intersection and
// GetMiddlePoint use it alone and ignore further hit records.
const ZButtonRecord* CZL_ZButton::FirstHitRecord() const {
  for (const ZButtonRecord* r = m_pRecords; r != nullptr; r = r->next) {
    if ((r->mask & kHitArea) != 0) return r;
  }
  return nullptr;
}

// Depth is the only link between a record and the child built from it; nothing else on the child
// names its record.
CZL_ZPlacedObj* CZL_ZButton::ChildAtDepth(CZL_ZPlacedObj* object, KIV::uint16 depth) const {
  for (CZL_ZPlacedObj* c = object->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
    if (c->GetOwnDepth() == depth) return c;
  }
  return nullptr;
}

// ---- appearance ----

void CZL_ZButton::AddChild(CZL_ZNavigationObj* object, const ZButtonRecord& record) {
  CZL_ZFlashFile* file = object->GetFlashFile();
  CZL_ZCharacterMng* characters = file != nullptr ? file->GetCharacterManager() : m_pManager;
  CZL_ZCharacter* character = characters != nullptr ? characters->GetCharacter(record.characterId) : nullptr;
  // A record of an undefined character has nothing to show.
  if (character == nullptr) return;
  CZL_ZPlacedObj* child = nullptr;
  // A nested button needs a CZL_ZNavigationObj, because Frame and the hit tests do nothing for an
  // object that is not one.
  if (character->GetKind() == kButton) {
    child = CZL_ZNavigationObj::Create(record.depth, object, file, object->GetNavigationManager());
  } else {
    child = CZL_ZPlacedObj::Create(record.depth, object, object->GetDisplayList());
  }
  if (child == nullptr) return;
  child->SetCharacter(character);
  child->SetMatrix(record.matrix);
  if (record.hasColorTransform != 0) child->SetColorTransform(record.colorTransform);
  CZL_ZBinDisplayList::CreateBookMark(child);
  child->Init();
}

void CZL_ZButton::UpdateAppearance(CZL_ZNavigationObj* object) {
  if (object == nullptr) return;
  KIV::uint8 state = object->GetState();
  CZL_ZNavigationMng* navigation = object->GetNavigationManager();
  // With input disabled a button under the pointer is drawn as up, but a pressed one keeps its
  // down look. Only the local copy changes, so the instance's own state is still 2.
  if (navigation != nullptr && !navigation->IsInputEnabled() && state != 4) state = 1;
  const KIV::uint8 shown = object->GetDisplayedState();
  if (state == shown) return;
  // Children of the depths whose record changes go; those of records in both states stay.
  for (const ZButtonRecord* r = m_pRecords; r != nullptr; r = r->next) {
    // Going from up (1) to over (2), a record of mask 3 is in both and keeps its child with
    // whatever that child has played so far, a record of mask 1 loses its child, and one of mask 2
    // gains one.
    if (RecordBelongs(*r, shown) == RecordBelongs(*r, state)) continue;
    if (CZL_ZPlacedObj* child = ChildAtDepth(object, r->depth)) CZL_ZPlacedObj::Destroy(child);
  }
  // Creation waits until all removals are done. An up record and an over record may share a depth,
  // and removal finds children by depth, so a child built earlier could be the one destroyed.
  for (const ZButtonRecord* r = m_pRecords; r != nullptr; r = r->next) {
    if (RecordBelongs(*r, state) && !RecordBelongs(*r, shown)) AddChild(object, *r);
  }
  // The hit tests read this value to decide whether a record has a live child, so it must change
  // together with the children.
  object->SetDisplayedState(state);
}

void CZL_ZButton::PlaySounds(CZL_ZNavigationObj* object) {
  if (m_pSound == nullptr || object == nullptr) return;
  const int entry = SoundEntry(object->GetState(), object->GetPreviousState());
  if (entry < 0) return;
  if (entry == 1) {
    // The roll-over waits until the page has shown a focus.
    CZL_ZNavigationMng* navigation = object->GetNavigationManager();
    if (navigation == nullptr || !navigation->IsFocusSeen()) return;
  }
  CZL_ZButtonSound::Slot& slot = m_pSound->GetSlot(entry);
  // The slot holds a general character taken from the dictionary by id, so its kind is checked
  // before the cast below.
  if (slot.soundId == 0 || slot.sound == nullptr || slot.sound->GetKind() != CZL_ZSound::kSoundKind) return;
  // The button keeps its record; the voice only refers to it.
  static_cast<CZL_ZSound*>(slot.sound)->Start(&slot.soundInfo, false);
}

void CZL_ZButton::QueueActions(CZL_ZNavigationObj* object, CZL_ZAction* actions) {
  CZL_ZFlashFile* file = object->GetFlashFile();
  if (file == nullptr) return;
  // Without a parent clip the actions run on no timeline of their own: the main one.
  SpritePlayback* target = object->GetParent() != nullptr ? object->GetParent()->GetPlayback() : nullptr;
  for (CZL_ZAction* node = actions; node != nullptr; node = node->GetNext()) {
    // The chain is a template shared by every instance and every click. Each node is therefore
    // wrapped in a fresh reference that carries the target, and the node itself stays in the
    // button's chain.
    CZL_ZActionReference* reference = CZL_ZAction::Make<CZL_ZActionReference>(file, target, node);
    if (reference == nullptr) return;
    file->QueueAction(reference);
  }
}

void CZL_ZButton::FrameButton(CZL_ZNavigationObj* object) {
  if (object == nullptr) return;
  const KIV::uint8 s = object->GetState(), p = object->GetPreviousState();
  // A standard list runs only on a release over the button (4 to 2), and while there is one the
  // conditional lists are not looked at.
  if (m_pStandardActions != nullptr) {
    if (s == 2 && p == 4) QueueActions(object, m_pStandardActions);
  } else {
    for (CZL_ZButtonCondAction* c = m_pConditional; c != nullptr; c = c->next) {
      bool match = false;
      // The search stops at the first match, so a list with both conditions 0 and 5 set is queued
      // once, not twice, when up changes to down.
      for (int i = 0; i < CZL_ZButtonCondAction::kConditionCount && !match; ++i) {
        match = c->conditions[i] != 0 && ConditionMatches(i, s, p);
      }
      if (match) QueueActions(object, c->actions);
    }
  }
  const char* name = object->GetName();
  const bool named = name != nullptr && name[0] != '\0';
  IZL_ZInterfaceA* program = object->GetProgramObject();
  if (s == 4) {
    // A button held down has 4 in both states, so the press is reported once.
    if (p == 4) return;
    if (named && program != nullptr) program->OnAction(kPressedAction);
    return;
  }
  // From here on the button has just left the down state. Both 4 to 2 and 4 to 1 count as a
  // release, unlike the standard actions above, which need 4 to 2.
  if (p != 4 || !named) return;
  // A bound program object takes the release for itself; the transition named after the clip
  // starts only when there is none.
  if (program != nullptr) {
    program->OnAction(kReleasedAction);
    return;
  }
  CZL_ZFlashFile* file = object->GetFlashFile();
  if (CZL_ZTransitionMng* transitions = file != nullptr ? file->GetTransitionManager() : nullptr) {
    transitions->AddTransition(name, kReleaseKey, object, KIV::CObjectId());
  }
}

void CZL_ZButton::Frame(CZL_ZPlacedObj* object, float /*dt*/) {
  CZL_ZNavigationObj* navigation = object != nullptr ? object->AsNavigationObj() : nullptr;
  if (navigation == nullptr) return;
  UpdateAppearance(navigation);
  PlaySounds(navigation);
  CZL_ZNavigationMng* manager = navigation->GetNavigationManager();
  // Disabled input stops actions and notifications, but the look and the sounds above are still
  // handled.
  if (manager == nullptr || manager->IsInputEnabled()) FrameButton(navigation);
}

// Catches up with a state change made since Frame ran. If there was none, UpdateAppearance returns
// at its comparison.
void CZL_ZButton::PostFrame(CZL_ZPlacedObj* object) {
  if (CZL_ZNavigationObj* navigation = object != nullptr ? object->AsNavigationObj() : nullptr) {
    UpdateAppearance(navigation);
  }
}

// ---- hit tests ----

bool CZL_ZButton::Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                               KIV::GVector3* out) {
  CZL_ZNavigationObj* navigation = object != nullptr ? object->AsNavigationObj() : nullptr;
  const ZButtonRecord* record = FirstHitRecord();
  if (navigation == nullptr || record == nullptr) return false;
  // A shown hit record has a live child, which is tested with its own placement. Otherwise, as for
  // a record of mask 8 alone in states 1, 2 and 4, there is no child, and the character is tested
  // through the record's matrix combined with the clip's.
  if (RecordBelongs(*record, navigation->GetDisplayedState())) {
    CZL_ZPlacedObj* child = ChildAtDepth(object, record->depth);
    // The qualified call runs the base class's GetCharacter even if a derived class overrides it.
    CZL_ZCharacter* character = child != nullptr ? child->CZL_ZPlacedObj::GetCharacter() : nullptr;
    return character != nullptr && character->Intersection(child, origin, direction, out);
  }
  CZL_ZCharacterMng* characters = m_pManager;
  CZL_ZCharacter* character = characters != nullptr ? characters->GetCharacter(record->characterId) : nullptr;
  if (character == nullptr) return false;
  KIV::GMatrix world = KIV::GMatrix::IDENTITY;
  object->GetMatrix(&world);
  return character->Intersection(ButtonProduct(record->matrix, world), origin, direction, out);
}

void CZL_ZButton::GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) {
  CZL_ZNavigationObj* navigation = object != nullptr ? object->AsNavigationObj() : nullptr;
  const ZButtonRecord* record = FirstHitRecord();
  // Without a hit record or its character, out keeps what the caller put there, so callers should
  // give it a value first.
  if (navigation == nullptr || record == nullptr || out == nullptr) return;
  if (RecordBelongs(*record, navigation->GetDisplayedState())) {
    CZL_ZPlacedObj* child = ChildAtDepth(object, record->depth);
    CZL_ZCharacter* character = child != nullptr ? child->CZL_ZPlacedObj::GetCharacter() : nullptr;
    if (character != nullptr) character->GetMiddlePoint(child, out);
    return;
  }
  CZL_ZCharacter* character = m_pManager != nullptr ? m_pManager->GetCharacter(record->characterId) : nullptr;
  if (character == nullptr) return;
  KIV::GMatrix world = KIV::GMatrix::IDENTITY;
  object->GetMatrix(&world);
  character->GetMiddlePoint(ButtonProduct(record->matrix, world), out);
}

bool CZL_ZButton::IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) {
  return IsPointInside(object != nullptr ? object->AsNavigationObj() : nullptr, point, kHitArea);
}

bool CZL_ZButton::IsPointInside(CZL_ZNavigationObj* object, const KIV::GVector2& point, KIV::uint32 mask) {
  if (object == nullptr) return false;
  const ZButtonRecord* record = m_pRecords;
  while (record != nullptr && (record->mask & mask) == 0) record = record->next;
  // Only the first record that shares a bit with the mask decides, and there is no fallback
  // through the record's matrix as in Intersection.
  if (record == nullptr || !RecordBelongs(*record, object->GetDisplayedState())) return false;
  // Once that record is shown, a hit on any child counts, not just on the record's own.
  for (CZL_ZPlacedObj* c = object->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
    CZL_ZCharacter* character = c->CZL_ZPlacedObj::GetCharacter();
    if (character != nullptr && character->IsPointInside(c, point)) return true;
  }
  return false;
}

void CZL_ZButton::GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) {
  // The button has no extent of its own: the result covers the children of the shown state, and a
  // hit area that is not shown adds nothing.
  CommonBounds(object, ZRect(), out, extra);
}
