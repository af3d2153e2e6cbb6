/*
 * Tracks the pad state of one placed button object and keeps the navigation manager's focus in
 * step with it. The object is registered from construction to destruction; when it is refreshed,
 * cleared or disabled while focused, it leaves the manager a restore point and then drops the
 * focus. ChangeState tells the bound program object about a new state, whereas SetState and the
 * resets write the fields silently. Hit tests and the middle point are passed on to the character,
 * with this object as the context.
 */
#include "movieplayer/navigation/ZL_ZNavigationObj.h"

#include <cctype>
#include <new>

#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/views/IZL_ZInterfaceA.h"

namespace {
// Ignores case and stops at the end of a text shorter than the prefix. The casts are needed
// because toupper is undefined for negative char values.
bool NavObjStartsWith(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (*text == '\0' || std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}
}  // namespace

const KIV::CObjectId CZL_ZNavigationObj::kGoToStateUp("FlinxActionGoToStateUp");
const KIV::CObjectId CZL_ZNavigationObj::kGoToStateOver("FlinxActionGoToStateOver");
const KIV::CObjectId CZL_ZNavigationObj::kGoToStateDown("FlinxActionGoToStateDown");

CZL_ZNavigationObj::CZL_ZNavigationObj(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZFlashFile* file,
                                       CZL_ZNavigationMng* manager)
    : CZL_ZPlacedObj(depth, parent, file != nullptr ? file->GetDisplayList() : nullptr),
      m_pManager(manager),
      m_pFile(file) {
  if (m_pManager != nullptr) m_pManager->Register(this);
}

// After this body virtual calls reach only the base versions, so the Clear override here doesn't
// run during destruction.
CZL_ZNavigationObj::~CZL_ZNavigationObj() {
  // The base destructor clears the placed object.
  if (m_pManager != nullptr) m_pManager->Unregister(this);
}

CZL_ZNavigationObj* CZL_ZNavigationObj::Create(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZFlashFile* file,
                                               CZL_ZNavigationMng* manager) {
  void* block = CZL_ZMemoryPools::AllocBlock(file != nullptr ? file->GetPools() : nullptr,
                                             CZL_ZMemoryPools::kNavigationObjects, sizeof(CZL_ZNavigationObj));
  if (block == nullptr) return nullptr;
  return new (block) CZL_ZNavigationObj(depth, parent, file, manager);
}

// False without a manager, so callers may use m_pManager unchecked once this returned true.
bool CZL_ZNavigationObj::IsFocus() const {
  return m_pManager != nullptr && m_pManager->GetFocus() == static_cast<const IZL_ZNavigable*>(this);
}

// Also forgets the "DEFAULT_" mark, which only SetName sets again; m_bFocusable keeps its value.
void CZL_ZNavigationObj::ResetNavigationState() {
  m_uState = kUp;
  m_uPreviousState = kUp;
  m_uDisplayedState = 0;
  m_bChanged = 1;
  m_iDefaultIndex = -1;
}

// The middle point is taken before the base refresh, while the old placement still holds.
void CZL_ZNavigationObj::Refresh() {
  if (IsFocus()) {
    m_pManager->SetRestorePoint(GetMiddlePoint());
    m_pManager->DropFocus();
  }
  CZL_ZPlacedObj::Refresh();
}

// The prefixes are tested in turn: "DEFAULT_PCBTN_A" gets default index 0, loses its first 8
// characters, becomes unfocusable and is stored as "PCBTN_A".
void CZL_ZNavigationObj::SetName(const char* name) {
  if (name == nullptr) {
    CZL_ZPlacedObj::SetName(nullptr);
    return;
  }
  if (NavObjStartsWith(name, "DEFAULT_")) {
    m_iDefaultIndex = 0;
    name += 8;
  }
  if (NavObjStartsWith(name, "PCBTN_")) m_bFocusable = 0;
  CZL_ZPlacedObj::SetName(name);
}

void CZL_ZNavigationObj::Clear() {
  if (IsFocus()) {
    m_pManager->SetRememberedFocus(GetProgramObject());
    m_pManager->SetRestorePoint(GetMiddlePoint());
    m_pManager->DropFocus();
  }
  CZL_ZPlacedObj::Clear();
}

// The state is settled after the base step, so whatever runs inside that step still sees the
// change.
void CZL_ZNavigationObj::Frame(float dt) {
  CZL_ZPlacedObj::Frame(dt);
  m_uPreviousState = m_uState;
  m_bChanged = 0;
}

void CZL_ZNavigationObj::Rewind() {
  ResetNavigationState();
  CZL_ZPlacedObj::Rewind();
}

void CZL_ZNavigationObj::UpdateEnable(bool parentEnabled) {
  const bool before = IsEnabled();
  CZL_ZPlacedObj::UpdateEnable(parentEnabled);
  const bool now = IsEnabled();
  if (before == now) return;
  if (now) {
    m_uState = kUp;
    m_uPreviousState = kUp;
    return;
  }
  if (IsFocus()) {
    // Without a character GetMiddlePoint returns just a default vector, which would replace a
    // useful restore point.
    if (CZL_ZPlacedObj::GetCharacter() != nullptr) m_pManager->SetRestorePoint(GetMiddlePoint());
    m_pManager->DropFocus();
  }
  // Comes last because dropping the focus puts the object up, which would overwrite the disabled
  // state.
  ChangeState(kDisabled);
}

void CZL_ZNavigationObj::DeleteChildren() {
  m_uPreviousState = 0;
  m_uDisplayedState = 0;
  CZL_ZPlacedObj::DeleteChildren();
}

// The fields are written before the action is sent, so a callback reading the object finds the new
// state. Disabling sends no action.
void CZL_ZNavigationObj::ChangeState(KIV::uint8 state) {
  if (state == m_uState) return;
  m_uPreviousState = m_uState;
  m_uState = state;
  m_bChanged = 1;
  IZL_ZInterfaceA* program = GetCallbackInterface();
  if (program == nullptr) return;
  switch (state) {
    case kUp: program->OnAction(kGoToStateUp); break;
    case kOver: program->OnAction(kGoToStateOver); break;
    case kDown: program->OnAction(kGoToStateDown); break;
    default: break;
  }
}

void CZL_ZNavigationObj::SetState(KIV::uint8 state) {
  m_uState = state;
  m_uPreviousState = state;
  m_bChanged = 1;
}

void CZL_ZNavigationObj::GetBounds(ZRect* out) {
  if (out != nullptr) *out = ZRect();
}

bool CZL_ZNavigationObj::IsPointInside(const KIV::GVector2& point) {
  CZL_ZCharacter* character = CZL_ZPlacedObj::GetCharacter();
  if (character == nullptr) return false;
  // A button's hit area depends on its state, so the state goes along.
  if (character->GetKind() == CZL_ZCharacter::kButton) {
    return static_cast<CZL_ZButton*>(character)->IsPointInside(this, point, m_uState);
  }
  return character->IsPointInside(this, point);
}

bool CZL_ZNavigationObj::Intersection(const KIV::GVector3& start, const KIV::GVector3& direction, KIV::GVector3* hit) {
  CZL_ZCharacter* character = CZL_ZPlacedObj::GetCharacter();
  return character != nullptr && character->Intersection(this, start, direction, hit);
}

KIV::GVector3 CZL_ZNavigationObj::GetMiddlePoint() {
  KIV::GVector3 middle;
  if (CZL_ZCharacter* character = CZL_ZPlacedObj::GetCharacter()) character->GetMiddlePoint(this, &middle);
  return middle;
}
