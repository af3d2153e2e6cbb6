/*
 * Moves the focus among a movie's registered objects according to the input messages of the frame.
 * Frame first makes sure there is a focus, then feeds the messages, taken from the input manager
 * or from the manager's own longer-lived buffer, to HandleMessage, which lets the filter and the
 * view refuse them before it moves the focus, presses it or triggers a shortcut. A focus can be
 * set while the movie is locked; the highlight flag then stays clear and Frame turns the object
 * over once the lock is gone. Objects are held as plain pointers, so they must unregister before
 * they go away.
 */
#include "movieplayer/navigation/ZL_ZNavigationMng.h"

#include <cctype>

#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/views/ZL_ZView.h"

namespace {
const KIV::LogContext& NavManagerLog() {
  // A function-local static is built on first use, so other start-up code can log through it in
  // any order.
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/INPUT/NAV_MANAGER");
  return log;
}
}  // namespace

// Start-up object: the channel exists before the first movie opens.
extern const KIV::LogContext* const g_startupNavManagerLog;
const KIV::LogContext* const g_startupNavManagerLog = &NavManagerLog();

const KIV::CObjectId g_NoConflictDirections("NoConflictDirections");
const KIV::CObjectId g_ConflictAllDirections("ConflictAllDirections");
const KIV::CObjectId g_ConflictDirectionsByAxis("ConflictDirectionsByAxis");
// Copies an id defined above it; objects in one source file are built from top to bottom, so this
// line has to stay below the three ids.
KIV::CObjectId g_NavigationDirectionMode = g_ConflictAllDirections;

namespace {
struct NavSettings {
  bool read = false;
  bool pagesBuffer = false;
  float pagesBufferLifetime = 0.4f;
  bool skipByDefault = false;
};
NavSettings g_navSettings;

const NavSettings& ReadNavSettings() {
  // The settings are read once and then kept, also when the QA mode changes later; ResetSettings
  // clears the read flag so that the next call reads them afresh.
  if (!g_navSettings.read) {
    g_navSettings = NavSettings();
    g_navSettings.read = true;
    if (IsOfficialQAMode(true)) {
      DebugIni.GetBool("FLINX_DEBUG", "ENABLED_PAGES_BUFFER_INPUTS", g_navSettings.pagesBuffer);
      DebugIni.GetReal("FLINX_DEBUG", "TIME_OUT_PAGES_BUFFER", g_navSettings.pagesBufferLifetime);
      DebugIni.GetBool("FLINX", "ENABLED_SKIP_FRAME_BY_DEFAULT", g_navSettings.skipByDefault);
      NavManagerLog().Info("pages buffer %s (%.2f s), skip after shortcut %s", g_navSettings.pagesBuffer ? "on" : "off",
                           static_cast<double>(g_navSettings.pagesBufferLifetime),
                           g_navSettings.skipByDefault ? "on" : "off");
    }
  }
  return g_navSettings;
}

bool NavNameEquals(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    // The cast matters: toupper is undefined for negative char values.
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  // True only if both strings ended together, so a name that is merely the start of the other does
  // not match.
  return *a == *b;
}

// The direction a code pushes (0: none). The second stick does not navigate.
int NavDirectionOf(KIV::uint8 code) {
  // HandleMessage tests the result as a condition, so the direction constants must be nonzero.
  switch (code) {
    case 0:
    case 6: return CZL_ZNavigationMng::kUp;
    case 1:
    case 7: return CZL_ZNavigationMng::kDown;
    case 2:
    case 8: return CZL_ZNavigationMng::kLeft;
    case 3:
    case 9: return CZL_ZNavigationMng::kRight;
    default: return 0;
  }
}

float NavSquaredDistance(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  // The square root is left out because the search only compares distances, and squares keep the
  // same order.
  return dx * dx + dy * dy + dz * dz;
}
}  // namespace

bool CZL_ZNavigationMng::IsPagesBufferMode() { return ReadNavSettings().pagesBuffer; }
float CZL_ZNavigationMng::GetPagesBufferLifetime() { return ReadNavSettings().pagesBufferLifetime; }
void CZL_ZNavigationMng::ResetSettings() { g_navSettings = NavSettings(); }

CZL_ZNavigationMng::CZL_ZNavigationMng(IZL_ZNavigationInput* input, CZL_ZFlashFile* file)
    : m_pInput(input), m_pFile(file) {
  m_ownBuffer.Reserve(kOwnBufferRoom);
  // Needs m_pInput, which the initialiser list has set by now.
  EnableDefaultPads();
  const NavSettings& settings = ReadNavSettings();
  // Outside the QA mode the option waits for the first Reset.
  if (IsOfficialQAMode(true)) m_bSkipAfterShortcut = settings.skipByDefault ? 1 : 0;
  FillDefaultShortcuts();
}

CZL_ZNavigationMng::~CZL_ZNavigationMng() {
  // The objects still registered outlive the manager only in the movie's teardown: they must not
  // call back into it.
  m_shortcuts.clear();
  m_navigables = KIV::CGrowableArray<IZL_ZNavigable*>();
  m_filter = KIV::CGrowableArray<KIV::int32>();
  m_ownBuffer = KIV::CGrowableArray<SInputMessage>();
}

bool CZL_ZNavigationMng::IsLocked() const {
  return m_bLocked != 0 || (m_pFile != nullptr && m_pFile->GetNavigationLock() != 0);
}

// ---- list ----

void CZL_ZNavigationMng::Register(IZL_ZNavigable* navigable) {
  // New objects go to the end, and the order counts: FindDefault and the mouse's look-up both
  // choose by list position.
  if (navigable == nullptr || IsRegistered(navigable)) return;
  m_navigables.PushBack(navigable);
}

void CZL_ZNavigationMng::Unregister(IZL_ZNavigable* navigable) {
  const int index = m_navigables.Find(navigable);
  if (index >= 0) m_navigables.EraseAt(index);
  // The leaving object gets no state change. m_pRememberedFocus is kept, so PickDefaultFocus can
  // find the same program object again when it comes back in a new instance.
  if (m_pFocus == navigable) {
    m_pFocus = nullptr;
    m_bFocusChanged = 1;
    m_bHighlighted = 0;
  }
}

bool CZL_ZNavigationMng::IsRegistered(const IZL_ZNavigable* navigable) const {
  for (const IZL_ZNavigable* n : m_navigables) {
    if (n == navigable) return true;
  }
  return false;
}

// ---- focus ----

bool CZL_ZNavigationMng::CanTakeFocus(IZL_ZNavigable* n) const { return n != nullptr && n->CanFocus(); }

void CZL_ZNavigationMng::TurnToOver(IZL_ZNavigable* n) {
  // The flag tells Frame that the focus is already shown; the program object is kept for a later
  // PickDefaultFocus.
  m_bHighlighted = 1;
  n->ChangeState(IZL_ZNavigable::kOver);
  m_pRememberedFocus = n->GetProgramObject();
}

void CZL_ZNavigationMng::SetFocus(IZL_ZNavigable* navigable) {
  // The focus lock refuses a new object unless the override is on, but clearing the focus with
  // null still works.
  if (navigable != nullptr && m_bFocusLock != 0 && m_bFocusLockOverride == 0) return;
  if (m_pFocus != nullptr) m_pFocus->ChangeState(IZL_ZNavigable::kUp);
  m_bHighlighted = 0;
  // An object that cannot take the focus leaves the manager without one; the old focus has been
  // turned up by then in either case.
  m_pFocus = navigable == nullptr || CanTakeFocus(navigable) ? navigable : nullptr;
  m_bFocusChanged = 1;
  if (m_pFocus != nullptr && !IsLocked() && m_bNavigationDisabled == 0) TurnToOver(m_pFocus);
}

void CZL_ZNavigationMng::DropFocus() {
  // The remembered program object survives, so an automatic default pick may return to the same
  // object.
  if (m_pFocus != nullptr) m_pFocus->ChangeState(IZL_ZNavigable::kUp);
  m_pFocus = nullptr;
  m_bFocusChanged = 1;
  m_bHighlighted = 0;
}

void CZL_ZNavigationMng::SetRestorePoint(const KIV::GVector3& point) {
  // Used up by the next PickDefaultFocus that has no remembered focus, since a remembered one goes
  // first and leaves the point waiting.
  m_bRestore = 1;
  m_restorePoint = point;
}

IZL_ZNavigable* CZL_ZNavigationMng::FindDefault() {
  IZL_ZNavigable* last = nullptr;
  for (IZL_ZNavigable* n : m_navigables) {
    last = n;
    // The first object with index 0 wins, otherwise the last in the list: with indices -1, -1, -1
    // the third is returned. An empty list gives null.
    if (n->GetDefaultIndex() == 0) return n;
  }
  return last;
}

// Tries the remembered program object, else the restore point, else the default object, and if
// that one cannot take the focus, the first in the list that can. The remembered object and the
// point serve for one attempt only.
void CZL_ZNavigationMng::PickDefaultFocus() {
  if (m_pFocus != nullptr) m_pFocus->ChangeState(IZL_ZNavigable::kUp);
  IZL_ZNavigable* candidate = nullptr;
  bool walked = false;
  if (m_pRememberedFocus != nullptr) {
    for (IZL_ZNavigable* n : m_navigables) {
      // Set before the test, so a walk without a match ends on the last entry; for A, B, C that is
      // C, which is then used if it can take the focus.
      candidate = n;
      if (n->GetProgramObject() == m_pRememberedFocus) break;
    }
    m_pRememberedFocus = nullptr;
    walked = true;
  } else if (m_bRestore != 0) {
    const KIV::GVector2 point{m_restorePoint.x, m_restorePoint.y};
    for (IZL_ZNavigable* n : m_navigables) {
      candidate = n;
      if (n->IsPointInside(point) && CanTakeFocus(n)) break;
    }
    m_bRestore = 0;
    walked = true;
  } else {
    candidate = FindDefault();
  }
  if (walked && !CanTakeFocus(candidate)) candidate = FindDefault();
  if (!CanTakeFocus(candidate)) {
    for (IZL_ZNavigable* n : m_navigables) {
      // If no object qualifies, this leaves the last one, and the check after the loop rejects it.
      candidate = n;
      if (CanTakeFocus(n)) break;
    }
  }
  if (CanTakeFocus(candidate)) {
    SetFocus(candidate);
    return;
  }
  m_pFocus = nullptr;
  m_bFocusChanged = 1;
  m_bHighlighted = 0;
}

// Casts three parallel rays from the middle of the object and takes the nearest object hit. With
// wrap-around on and nothing ahead, it casts them backwards and takes the farthest: down from the
// bottom entry of a column reaches the top one.
IZL_ZNavigable* CZL_ZNavigationMng::NavObjSearchFunct(IZL_ZNavigable* from, int direction) {
  if (from == nullptr) return nullptr;
  const KIV::GVector3 c = from->GetMiddlePoint();
  KIV::GVector3 d, s;
  // The rays lie five logical units apart: if the inverse width is 1/1280, sx is about 0.0039. Up
  // and down spread them along x, left and right along y.
  const float sx = 5.0f * CZL_ZPlayerCfg::GetInvLogicalWidth();
  const float sy = 5.0f * CZL_ZPlayerCfg::GetInvLogicalHeight();
  switch (direction) {
    case kUp: d = {0.0f, -1.0f, 0.0f}, s = {sx, 0.0f, 0.0f}; break;
    case kDown: d = {0.0f, 1.0f, 0.0f}, s = {sx, 0.0f, 0.0f}; break;
    case kLeft: d = {-1.0f, 0.0f, 0.0f}, s = {0.0f, sy, 0.0f}; break;
    case kRight: d = {1.0f, 0.0f, 0.0f}, s = {0.0f, sy, 0.0f}; break;
    default: return nullptr;
  }
  // The origin is one step to the side of the middle, so j = 0, 1, 2 gives offsets of -s, 0 and
  // +s.
  const KIV::GVector3 o{c.x - s.x, c.y - s.y, c.z - s.z};
  // A copy: an intersection may run code that changes the list.
  const KIV::CGrowableArray<IZL_ZNavigable*> list = m_navigables;
  const auto search = [&](const KIV::GVector3& dir, bool farthest) {
    IZL_ZNavigable* result = nullptr;
    float best = -1.0f;
    for (IZL_ZNavigable* n : list) {
      if (n == from || !CanTakeFocus(n) || n->GetCharacter() == nullptr) continue;
      for (int j = 0; j < 3; ++j) {
        const KIV::GVector3 start{o.x + static_cast<float>(j) * s.x, o.y + static_cast<float>(j) * s.y, o.z};
        KIV::GVector3 hit;
        if (!n->Intersection(start, dir, &hit)) continue;
        // Measured from the shared origin for all three rays, not from each ray's own start.
        const float distance = NavSquaredDistance(o, hit);
        // The null test comes first, so the starting value of best is never compared. On equal
        // distances the earlier object stays.
        if (result == nullptr || (farthest ? distance > best : distance < best)) {
          result = n;
          best = distance;
        }
      }
    }
    return result;
  };
  if (IZL_ZNavigable* found = search(d, false)) return found;
  if (m_bWrapAround == 0) return nullptr;
  return search(KIV::GVector3{-d.x, -d.y, -d.z}, true);
}

void CZL_ZNavigationMng::Reset() {
  // The old focus gets no state change. The list, the filter, the shortcuts and the remembered
  // program object are all kept.
  m_pFocus = nullptr;
  m_bFocusChanged = 1;
  m_bSkipAfterShortcut = 1;
  m_bFocusSeen = 0;
  m_bRestore = 0;
  m_iSkipCounter = 0;
  m_bFocusLock = 0;
  m_bHighlighted = 0;
}

// ---- focus path ----

void CZL_ZNavigationMng::SaveFocusPath() {
  // Entry 0 is the focused object and each further entry its parent, up to kMaxFocusPath levels.
  // Without a focus the count stays 0, which makes RestoreFocusPath return false.
  m_uFocusPathCount = 0;
  if (m_pFocus == nullptr) return;
  for (CZL_ZPlacedObj* o = m_pFocus->GetPlacedObject(); o != nullptr && m_uFocusPathCount < kMaxFocusPath;
       o = o->GetParent()) {
    m_focusPathDepth[m_uFocusPathCount] = o->GetOwnDepth();
    m_focusPathCharacter[m_uFocusPathCount] = static_cast<KIV::uint16>(o->GetCharacterId());
    ++m_uFocusPathCount;
  }
}

bool CZL_ZNavigationMng::RestoreFocusPath() {
  if (m_uFocusPathCount == 0) return false;
  IZL_ZNavigable* taken = nullptr;
  for (IZL_ZNavigable* n : m_navigables) {
    CZL_ZPlacedObj* o = n->GetPlacedObject();
    int level = 0;
    // Objects are matched by depth from the inside out: saved depths 3, 7, 1 fit an object at
    // depth 3 in a parent at 7 in a grandparent at 1. Ancestors beyond the saved levels are not
    // looked at, so a path cut off at the maximum still matches.
    for (; level < m_uFocusPathCount && o != nullptr; ++level, o = o->GetParent()) {
      if (o->GetOwnDepth() != m_focusPathDepth[level]) break;
    }
    if (level == m_uFocusPathCount) {
      taken = n;
      break;
    }
  }
  if (taken == nullptr) return false;
  if (CanTakeFocus(taken)) {
    // Sets the focus directly, so the focus lock does not apply here.
    if (m_pFocus != nullptr && m_pFocus != taken) m_pFocus->ChangeState(IZL_ZNavigable::kUp);
    m_pFocus = taken;
    m_bFocusChanged = 1;
    taken->ChangeState(IZL_ZNavigable::kOver);
    return true;
  }
  // The object is back but cannot take the focus, so its middle point guides the pick to what lies
  // there now. Clearing m_pFocus first keeps PickDefaultFocus from turning the old focus up.
  SetRestorePoint(taken->GetMiddlePoint());
  m_pFocus = nullptr;
  m_bFocusChanged = 1;
  m_bSkipAfterShortcut = 0;
  PickDefaultFocus();
  // SetFocus leaves the state alone while the manager is locked or disabled, so over is asked for
  // here as well.
  if (m_pFocus != nullptr) m_pFocus->ChangeState(IZL_ZNavigable::kOver);
  return true;
}

// ---- pads ----

void CZL_ZNavigationMng::SetPadEnabled(int slot, bool on) {
  if (slot < 0 || slot >= kPadSlots) return;
  const KIV::uint8 value = on ? 1 : 0;
  // The changed flag is raised only by a real change, while the pad is refreshed on every call.
  if (m_padEnabled[slot] != value) m_bPadFlagsChanged = 1;
  m_padEnabled[slot] = value;
  if (m_pInput != nullptr) m_pInput->RefreshPad(slot);
}

void CZL_ZNavigationMng::SetEnabledOnlyPad(int slot, bool on) {
  // Slot 2 with on set enables pad 2 and disables the others; with on clear it does the reverse. A
  // negative slot gives every pad the value of on.
  for (int i = 0; i < kPadSlots; ++i) SetPadEnabled(i, (i == slot || slot < 0) ? on : !on);
}

void CZL_ZNavigationMng::EnableDefaultPads() {
  for (int i = 0; i < kPadSlots; ++i) {
    m_padNeeded[i] = 0;
    // Without an input manager pad 0 is the default one.
    m_padEnabled[i] = (m_pInput != nullptr ? m_pInput->IsDefaultPad(i) : i == 0) ? 1 : 0;
  }
}

void CZL_ZNavigationMng::RefreshEnabledPads() {
  if (m_pInput == nullptr) return;
  for (int i = 0; i < kPadSlots; ++i) {
    if (m_padEnabled[i] != 0) m_pInput->RefreshPad(i);
  }
}

// ---- filter and shortcuts ----

void CZL_ZNavigationMng::SetInputFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool refuse) {
  m_filter = codes;
  m_bFilterRefuses = refuse ? 1 : 0;
}

bool CZL_ZNavigationMng::IsCodeAllowed(KIV::int32 code) const {
  bool listed = false;
  for (KIV::int32 c : m_filter) {
    if (c == code) {
      listed = true;
      break;
    }
  }
  // With code 4 listed, a refusing filter passes everything but 4 and an accepting one passes only
  // 4. An empty list passes every code in both modes.
  if (m_bFilterRefuses != 0) return !listed;
  return m_filter.IsEmpty() || listed;
}

// Asking for an unknown code adds an entry with an empty name; FindShortcut looks without adding.
std::string& CZL_ZNavigationMng::GetShortcut(KIV::int32 code) { return m_shortcuts[code]; }

const std::string* CZL_ZNavigationMng::FindShortcut(KIV::int32 code) const {
  const auto found = m_shortcuts.find(code);
  return found != m_shortcuts.end() ? &found->second : nullptr;
}

void CZL_ZNavigationMng::EraseShortcut(KIV::int32 code) { m_shortcuts.erase(code); }
void CZL_ZNavigationMng::ClearShortcuts() { m_shortcuts.clear(); }

void CZL_ZNavigationMng::FillDefaultShortcuts() {
  GetShortcut(22) = "PCBTN_CONFIRM";
  GetShortcut(23) = "PCBTN_BACK";
  GetShortcut(24) = "PCBTN_START";
  GetShortcut(25) = "PCBTN_BACK";
  GetShortcut(26) = "PCBTN_SELECT";
  // Codes 27 to 35 get PCBTN_EXTRA1 to PCBTN_EXTRA9.
  for (int i = 1; i <= 9; ++i) GetShortcut(26 + i) = "PCBTN_EXTRA" + std::to_string(i);
}

// ---- frame ----

void CZL_ZNavigationMng::AgeOwnBuffer(float dt) {
  // A full buffer is emptied as a whole, unhandled messages included, before Frame adds the new
  // ones.
  if (m_ownBuffer.Count() >= kOwnBufferRoom) {
    m_ownBuffer.Clear();
    return;
  }
  KIV::CGrowableArray<SInputMessage> kept;
  for (SInputMessage& m : m_ownBuffer) {
    m.timeLeft -= dt;
    // With a lifetime of 0.4 s and a dt of 0.15 a message has 0.25 and then 0.1 left, and the
    // third ageing drops it.
    if (m.consumed == 0 && m.timeLeft > 0.0f) kept.PushBack(m);
  }
  m_ownBuffer = std::move(kept);
}

void CZL_ZNavigationMng::PressShortcut(const SInputMessage& message) {
  const std::string* name = FindShortcut(message.code);
  if (name == nullptr) return;
  const KIV::CGrowableArray<IZL_ZNavigable*> list = m_navigables;
  for (IZL_ZNavigable* n : list) {
    // The walk uses a copy of the list, because a state change or a query may run code that
    // unregisters objects. This compares pointers only, so it comes before any call on n.
    if (!IsRegistered(n)) continue;
    if (!NavNameEquals(n->GetName(), name->c_str()) || !n->IsVisibleAndEnabled()) continue;
    n->ChangeState(message.released != 0 ? IZL_ZNavigable::kOver : IZL_ZNavigable::kDown);
    // Only a press of a clip skips the next frame: OK has its prompt's entry on every page, and
    // skipping after any OK would lose its release (the buffer lives one frame).
    if (m_bSkipAfterShortcut != 0) m_iSkipCounter = 1;
    // Only the first visible and enabled object of that name is pressed.
    break;
  }
}

void CZL_ZNavigationMng::HandleMessage(SInputMessage& message) {
  CZL_ZView* view = m_pFile != nullptr ? m_pFile->GetView() : nullptr;
  // A code refused by the filter never reaches the view, and one refused by the view reaches
  // neither the focus nor the shortcuts.
  if (!IsCodeAllowed(message.code)) return;
  if (view != nullptr) {
    const bool accepted =
        message.released != 0 ? view->OnInputReleased(ZInputRecordPack(message.pad, message.code, message.repeat))
                              : view->OnInputPressed(ZInputRecordPack(message.pad, message.code, message.repeat));
    if (!accepted) return;
  }
  if (const int direction = NavDirectionOf(message.code)) {
    // Repeated presses keep moving the focus, while OK below ignores repeats. The focus is tested
    // after the view's call, which may have changed it.
    if (m_bDirectionsOff == 0 && m_pFocus != nullptr && message.released == 0) {
      if (IZL_ZNavigable* next = NavObjSearchFunct(m_pFocus, direction)) {
        m_pFocus->ChangeState(IZL_ZNavigable::kUp);
        next->ChangeState(IZL_ZNavigable::kOver);
        m_pFocus = next;
        m_bFocusChanged = 1;
      }
    }
  } else if (message.code == kCodeOk && m_pFocus != nullptr && message.repeat == 0) {
    m_pFocus->ChangeState(message.released != 0 ? IZL_ZNavigable::kOver : IZL_ZNavigable::kDown);
  }
  // Direction and OK codes come here too, so one message can act on the focus and on a shortcut's
  // object.
  PressShortcut(message);
}

void CZL_ZNavigationMng::Frame(float dt) {
  const bool pagesBuffer = IsPagesBufferMode();
  // Messages are copied before any of the early returns below, so a press that arrives during a
  // lock or a skipped frame can still be handled while its lifetime lasts.
  if (pagesBuffer && m_pInput != nullptr) {
    AgeOwnBuffer(dt);
    const float lifetime = GetPagesBufferLifetime();
    m_pInput->LockMessages();
    const int count = m_pInput->GetMessageCount();
    for (int i = 0; i < count; ++i) {
      SInputMessage* m = m_pInput->GetMessage(i);
      if (m == nullptr) continue;
      SInputMessage copy = *m;
      copy.timeLeft = lifetime;
      copy.consumed = 0;
      m_ownBuffer.PushBack(copy);
      m->consumed = 1;
    }
    m_pInput->UnlockMessages();
  }
  if (m_pFocus != nullptr) {
    m_bFocusSeen = 1;
  } else if (m_bFocusLock != 0) {
    // With the focus locked and nothing focused, no default is picked and no message handled.
    return;
  }
  // Comes before the lock check, so a locked movie already has its focus when it is unlocked.
  if ((m_pFocus == nullptr || !CanTakeFocus(m_pFocus)) && m_bAutoDefaultFocus != 0) PickDefaultFocus();
  if (m_bInputEnabled == 0 || IsLocked() || m_bNavigationDisabled != 0) return;
  if (m_pFocus != nullptr && m_bHighlighted == 0) TurnToOver(m_pFocus);
  if (m_iSkipCounter > 0) {
    // PressShortcut sets the counter to 1, so the rest of that frame's messages are handled and
    // the whole next frame is skipped.
    --m_iSkipCounter;
    return;
  }
  if (m_pInput == nullptr) return;
  m_pInput->LockMessages();
  // The count is taken once, so messages added during handling wait for a later frame.
  const int count = pagesBuffer ? m_ownBuffer.Count() : m_pInput->GetMessageCount();
  for (int i = 0; i < count; ++i) {
    SInputMessage* message = pagesBuffer ? &m_ownBuffer[i] : m_pInput->GetMessage(i);
    if (message == nullptr) continue;
    // Marked before it is handled; in the pages buffer this makes the next AgeOwnBuffer drop it,
    // so it is not handled twice.
    message->consumed = 1;
    if (!IsPadEnabled(message->pad)) break;
    // A copy: what the message presses may run code that touches the buffer.
    SInputMessage copy = *message;
    HandleMessage(copy);
  }
  // The lock has been held through every HandleMessage call, including the view and object code
  // run from there.
  m_pInput->UnlockMessages();
}
