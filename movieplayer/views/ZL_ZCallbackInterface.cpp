/*
 * Binds a program object to a placed object of a movie and passes offered objects on to a group of
 * sub-interfaces. AttachPlacedObj checks names and ancestors, frees both sides from earlier
 * bindings and then applies the stored flags, layer, skin and matrices, so setters used while
 * nothing is bound take effect at the next binding. The placed object keeps pointers into the
 * interface, which Detach and the destructor take back. Subs stand both in a linked chain and in
 * an array, and the two must agree.
 */
#include "movieplayer/views/ZL_ZCallbackInterface.h"

#include <cctype>
#include <cstring>
#include <string>

#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/views/ZL_ZDrawInterface.h"
#include "movieplayer/views/ZL_ZView.h"

namespace {
// Null matches nothing, not even another null, while two empty names are equal. The casts are
// needed because toupper is undefined for negative char values.
bool SameNameNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// The next ancestor above object that has a name (null when none is left).
CZL_ZPlacedObj* NextNamedAncestor(CZL_ZPlacedObj* object) {
  for (CZL_ZPlacedObj* p = object != nullptr ? object->GetParent() : nullptr; p != nullptr; p = p->GetParent()) {
    if (p->GetName()[0] != '\0') return p;
  }
  return nullptr;
}

CZL_ZView* ViewOf(CZL_ZPlacedObj* object) {
  CZL_ZDisplayList* list = object->GetDisplayList();
  CZL_ZFlashFile* file = list != nullptr ? list->GetFlashFile() : nullptr;
  return file != nullptr ? file->GetView() : nullptr;
}

// The object and its named parents, for the double-binding report.
std::string Lineage(CZL_ZPlacedObj* object) {
  std::string text = object->GetName();
  for (CZL_ZPlacedObj* p = NextNamedAncestor(object); p != nullptr; p = NextNamedAncestor(p)) {
    text += " < ";
    text += p->GetName();
  }
  return text;
}
}  // namespace

bool IZL_ZInterfaceR::OfferChild(CZL_ZPlacedObj* object) {
  IZL_ZInterfaceR* entry = GetChildList();
  if (entry == nullptr) return TakeChild(object);
  for (; entry != nullptr; entry = entry->GetChildList()) {
    if (entry->LinkPlacedObj(object)) return true;
  }
  return false;
}

CZL_ZCallbackInterface::CZL_ZCallbackInterface() = default;

CZL_ZCallbackInterface::CZL_ZCallbackInterface(const char* name) { SetName(name); }

CZL_ZCallbackInterface::~CZL_ZCallbackInterface() {
  LeaveGroup();
  if (m_pPlacedObj != nullptr) {
    CZL_ZPlacedObj* object = m_pPlacedObj;
    // The matrices point into this interface; the program-object, listener, register and draw
    // pointers too: all go, so that the clip outliving its program object calls nothing.
    object->SetBehaviourMatrix(nullptr);
    object->Set3DMatrix(nullptr);
    if (object->GetCallbackInterface() == static_cast<IZL_ZInterfaceA*>(this)) {
      object->SetRegisterInterface(nullptr, nullptr, nullptr);
      object->SetDrawInterface(nullptr);
    }
    object->InvalidateMatrices();
    m_pPlacedObj = nullptr;
    m_transform.bound = nullptr;
  }
}

void CZL_ZCallbackInterface::SetName(const char* name) {
  std::memset(m_name, 0, sizeof m_name);
  if (name != nullptr) std::memcpy(m_name, name, strnlen(name, kMaxNameLength));
}

void CZL_ZCallbackInterface::SetView(CZL_ZView* view) { m_pView = view; }

void CZL_ZCallbackInterface::SetEnable(bool on) {
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetEnable(on);
  SetFlag(kEnabled, on);
}

ISkinManager* CZL_ZCallbackInterface::SetSkin(ISkinManager* skin) {
  m_pSkin = skin;
  // Unbound, the skin is only stored for the next binding, and the caller gets null although it
  // was accepted.
  if (m_pPlacedObj == nullptr) return nullptr;
  m_pPlacedObj->SetSkin(skin);
  return m_pPlacedObj->GetSkin();
}

void CZL_ZCallbackInterface::Set3DFlags(bool is3D, bool useMatrix) {
  SetFlag(k3D, is3D);
  SetFlag(kUse3DMatrix, useMatrix);
  if (m_pPlacedObj == nullptr) return;
  m_pPlacedObj->Set3D(is3D);
  // The object gets the address of m_3DMatrix, so it has to be taken back before this interface
  // goes away.
  m_pPlacedObj->Set3DMatrix(useMatrix ? &m_3DMatrix : nullptr);
}

void CZL_ZCallbackInterface::ReportDoubleBinding(CZL_ZPlacedObj* object) {
  if (m_pPlacedObj == nullptr || object == nullptr) return;
  ZPlayerLog().Info("[%s]: Object already handles a PlacedObj: bound %s, offered %s", m_name,
                    Lineage(m_pPlacedObj).c_str(), Lineage(object).c_str());
}

// Unregister runs while the object is still bound. The draw link is cut on both sides, but the
// object's register and callback pointers stay for the caller to clear, as AttachPlacedObj does
// right after the call.
void CZL_ZCallbackInterface::UnlinkPlacedObj() {
  if ((m_uFlags & kRegistered) != 0) Unregister();
  CZL_ZDrawInterface* draw = GetDrawInterface();
  if (draw != nullptr && draw->GetPlacedObj() == m_pPlacedObj) {
    if (m_pPlacedObj != nullptr && m_pPlacedObj->GetDrawInterface() == draw) m_pPlacedObj->SetDrawInterface(nullptr);
    draw->SetPlacedObj(nullptr);
  }
  m_pPlacedObj = nullptr;
  m_transform.bound = nullptr;
}

void CZL_ZCallbackInterface::Register() {
  m_uFlags |= kRegistered;
  // Views take no notice of registrations in the player itself.
}

bool CZL_ZCallbackInterface::PassesStrictRule(CZL_ZPlacedObj* object) {
  ParentNames names;
  GetParentNames(names);
  std::size_t matched = 0;
  CZL_ZPlacedObj* ancestor = NextNamedAncestor(object);
  while (matched < names.size() && ancestor != nullptr) {
    if (!SameNameNoCase(ancestor->GetName(), names[matched])) return false;
    ++matched;
    ancestor = NextNamedAncestor(ancestor);
  }
  // Unsigned on purpose: an empty list (size - 1 the largest number) never holds.
  return matched >= names.size() - 1;
}

// Climbs both lines of named ancestors in step; the first level where just one of them matches
// decides. With names A, B, a bound object under A, X loses at the second level to an offered one
// under A, B. A tie on all levels goes to the offered object.
bool CZL_ZCallbackInterface::WinsReplacement(CZL_ZPlacedObj* object) {
  ParentNames names;
  GetParentNames(names);
  CZL_ZPlacedObj* bound = NextNamedAncestor(m_pPlacedObj);
  CZL_ZPlacedObj* offered = NextNamedAncestor(object);
  for (const char* name : names) {
    const bool boundMatches = bound != nullptr && SameNameNoCase(bound->GetName(), name);
    const bool offeredMatches = offered != nullptr && SameNameNoCase(offered->GetName(), name);
    if (boundMatches != offeredMatches) return offeredMatches;
    bound = NextNamedAncestor(bound);
    offered = NextNamedAncestor(offered);
  }
  return true;
}

// Does nothing once the object answers to another interface, whose pointers must stay.
void CZL_ZCallbackInterface::Detach(CZL_ZPlacedObj* object) {
  if (object->GetCallbackInterface() != static_cast<IZL_ZInterfaceA*>(this)) return;
  object->SetRegisterInterface(nullptr, nullptr, nullptr);
  CZL_ZDrawInterface* draw = GetDrawInterface();
  if (draw != nullptr && object->GetDrawInterface() == draw) object->SetDrawInterface(nullptr);
  object->SetBehaviourMatrix(nullptr);
  object->Set3DMatrix(nullptr);
}

bool CZL_ZCallbackInterface::AttachPlacedObj(CZL_ZPlacedObj* object, bool force) {
  if (object == nullptr) {
    ZPlayerLog().Error("Unable to allocate a callback interface without an obj to refer at.");
    return false;
  }
  // force skips only the name test; the strict and replacement rules below still apply.
  if (!force && !SameNameNoCase(m_name, object->GetName())) return false;
  if (object == m_pPlacedObj) {
    ZPlayerLog().Info("[%s]: New CallbackObj is the same as the old one. It's not an error.", m_name);
    return true;
  }
  CZL_ZPlacedObj* previous = m_pPlacedObj;
  if (previous != nullptr) ReportDoubleBinding(object);
  // m_pView is still the view known before this binding, since the object's own is taken over only
  // further down. Without a view the strict rule is not applied.
  if (m_pView != nullptr && m_pView->IsStrictHierarchicalChildRegistration() && !PassesStrictRule(object)) return false;
  if (previous != nullptr && !WinsReplacement(object)) return false;

  // No binding has been changed up to here, so a refusal leaves the old one as it was.
  if (previous != nullptr) Detach(previous);
  // Another interface holding the object lets it go first, so that no interface keeps an object
  // that no longer calls it.
  if (IZL_ZInterfaceR* other = object->GetRegisterInterface()) {
    ZPlayerLog().Info("[%s]: m_poRegisterInterface already Set up!", m_name);
    other->UnlinkPlacedObj();
    object->SetRegisterInterface(nullptr, nullptr, nullptr);
  }
  const bool listens = WantsFrameCalls() || m_bFrameListener != 0;
  object->SetRegisterInterface(this, listens ? this : nullptr, this);
  m_pPlacedObj = object;
  m_transform.bound = object;
  m_pView = ViewOf(object);
  if (CZL_ZDrawInterface* draw = GetDrawInterface()) {
    draw->SetPlacedObj(object);
    object->SetDrawInterface(draw);
  }
  for (CZL_ZCallbackInterface* sub = m_pFirstSub; sub != nullptr; sub = sub->m_pNextSub) sub->SetView(m_pView);

  object->SetEnable((m_uFlags & kEnabled) != 0);
  const bool visible = (m_uFlags & kVisible) != 0;
  if (visible != object->IsOwnVisible()) object->SetVisible(visible);
  object->SetLayer(m_iLayer);
  object->SetBehaviourMatrix(&m_transform.matrix);
  object->Set3D((m_uFlags & k3D) != 0);
  object->Set3DMatrix((m_uFlags & kUse3DMatrix) != 0 ? &m_3DMatrix : nullptr);
  if (m_pSkin != nullptr) object->SetSkin(m_pSkin);
  object->SetBindingFlag((m_uFlags & kObjectFlag) != 0);

  // A replacement leaves kRegistered set, so Register is not called a second time when one object
  // takes another's place.
  if ((m_uFlags & kRegistered) == 0) Register();
  return true;
}

void CZL_ZCallbackInterface::AddSubInterface(CZL_ZCallbackInterface* sub) {
  if (sub == nullptr || sub == this) return;
  if (m_pRoot == nullptr && sub->m_name[0] == '\0') sub->SetName(m_name[0] != '\0' ? m_name : "UNNAMED_MOVIE");
  // Nested subs get the top interface as root, not their direct parent. It is fixed at this call:
  // a sub added before its parent joins a group keeps the parent as root.
  sub->m_pRoot = m_pRoot != nullptr ? m_pRoot : this;
  // The link is a member of sub, so a sub can stand in one chain at a time.
  sub->m_pNextSub = nullptr;
  CZL_ZCallbackInterface** end = &m_pFirstSub;
  while (*end != nullptr) end = &(*end)->m_pNextSub;
  *end = sub;
  m_subs.PushBack(sub);
}

// This interface's own TakeChild comes first. The new rule, also used without a view, then tries
// only the direct subs' LinkPlacedObj; the old one gives each sub's TakeChild a turn as well.
bool CZL_ZCallbackInterface::OfferChild(CZL_ZPlacedObj* object) {
  if (TakeChild(object)) return true;
  const bool newRule = m_pView == nullptr || m_pView->IsNewHierarchicalChildRegistration();
  if (newRule) {
    for (CZL_ZCallbackInterface* sub : m_subs) {
      if (sub->LinkPlacedObj(object)) return true;
    }
    return false;
  }
  for (CZL_ZCallbackInterface* sub = m_pFirstSub; sub != nullptr; sub = sub->m_pNextSub) {
    if (sub->LinkPlacedObj(object) || sub->TakeChild(object)) return true;
  }
  return false;
}

void CZL_ZCallbackInterface::RemoveSubInterface(CZL_ZCallbackInterface* sub) { RemoveFromGroup(sub, 0); }

// Goes down the whole group because m_pRoot names the top, and sub may be listed several levels
// below it. The level limit ends the descent if the group should loop.
void CZL_ZCallbackInterface::RemoveFromGroup(CZL_ZCallbackInterface* sub, int level) {
  if (sub == nullptr) return;
  for (CZL_ZCallbackInterface** link = &m_pFirstSub; *link != nullptr; link = &(*link)->m_pNextSub) {
    if (*link == sub) {
      *link = sub->m_pNextSub;
      sub->m_pNextSub = nullptr;
      break;
    }
  }
  const int index = m_subs.Find(sub);
  if (index >= 0) m_subs.EraseAt(index);
  if (level >= kMaxGroupDepth) return;
  for (CZL_ZCallbackInterface* child : m_subs) child->RemoveFromGroup(sub, level + 1);
}

void CZL_ZCallbackInterface::ForgetRoot(const CZL_ZCallbackInterface* root, int level) {
  if (m_pRoot == root) m_pRoot = nullptr;
  if (level >= kMaxGroupDepth) return;
  for (CZL_ZCallbackInterface* sub : m_subs) sub->ForgetRoot(root, level + 1);
}

// Takes this interface out through its root, then cuts each sub's link. ForgetRoot clears the
// pointers to this interface, which a sub would otherwise follow when it leaves the group itself.
void CZL_ZCallbackInterface::LeaveGroup() {
  if (m_pRoot != nullptr) m_pRoot->RemoveSubInterface(this);
  m_pRoot = nullptr;
  for (CZL_ZCallbackInterface* sub : m_subs) {
    sub->m_pNextSub = nullptr;
    sub->ForgetRoot(this, 0);
  }
  m_pFirstSub = nullptr;
  m_subs.Clear();
}
