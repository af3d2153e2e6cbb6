/*
 * Holds an item's objects with their tags, parameters and kept buffer controllers, and turns an
 * operation on the item into one store per object. Tags are compared as 64-bit hashes of their
 * words, at two levels: HasTag reads the item's own, FindObject3dById and CollectEntriesWithId
 * those of its objects. Light and broken states meet in ShowLight, which writes through the same
 * hidden-flag path as other callers.
 */
#include "gclib/component/GraphicItem.h"

#include "gclib/component/BufferController.h"
#include "genericlib/StringTokenizer.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
GraphicItem* NewGraphicItem() { return new GraphicItem(); }

const bool g_itemsRegistered = [] {
  RegisterGraphicItems();
  return true;
}();
}  // namespace

GraphicItemRegistry& GetGraphicItemRegistry() { return GraphicItemRegistry::Instance(); }

void RegisterGraphicItems() {
  (void)g_itemsRegistered;
  GetGraphicItemRegistry().Register(GraphicItem::kClassId, &NewGraphicItem);
}

void AppendTagIds(const char* text, KIV::CGrowableArray<KIV::uint64>& out) {
  if (text == nullptr || text[0] == '\0') return;
  CStringTokenizer tokens(text, ",");
  // A first pass counts the words so that the list grows at most once, then Reset rewinds for the
  // pass that stores them. New identifiers join those present: with 1 held, "A,B" reserves 3. A
  // repeated word is stored again.
  int count = 0;
  for (; !tokens.atEnd; tokens.Next()) ++count;
  out.Reserve(out.Count() + count);
  for (tokens.Reset(); !tokens.atEnd; tokens.Next()) out.PushBack(KIV::Hash64(tokens.token));
}

GraphicItem::GraphicItem() { m_Tags.Reserve(4); }

GraphicItem::~GraphicItem() {
  m_Objects.Free();
  m_Tags.Free();
}

void GraphicItem::SetTags(const char* text) { AppendTagIds(text, m_Tags); }

bool GraphicItem::HasTag(const KIV::uint64& tag) const {
  for (KIV::uint64 held : m_Tags) {
    if (held == tag) return true;
  }
  return false;
}

int GraphicItem::FindEntryOf(const KIV::CObject3d* object) const {
  for (int i = 0; i < m_Objects.Count(); ++i) {
    if (m_Objects[i].object == object) return i;
  }
  return -1;
}

int GraphicItem::AddObject(KIV::CObject3d* object, const char* tags, const ObjParam* params, int paramCount) {
  if (object == nullptr) return 0;
  for (const ObjectEntry& entry : m_Objects) {
    // The new tags and parameters are dropped here. The count does not tell an addition from a
    // repeat: with three objects held, adding one of them again answers 3.
    if (entry.object == object) return m_Objects.Count();
  }
  ObjectEntry entry;
  entry.Set(object);
  AppendTagIds(tags, entry.tags);
  if (params != nullptr && paramCount > 0) {
    entry.params.Reserve(paramCount);
    for (int i = 0; i < paramCount; ++i) entry.params.PushBack(params[i]);
  }
  // The list's copy counts the controller for itself, so the local entry can let go of its own at
  // the end of the method.
  m_Objects.PushBack(entry);
  return m_Objects.Count();
}

void GraphicItem::RemoveObjectEntry(int index) {
  if (index >= 0 && index < m_Objects.Count()) m_Objects.EraseAt(index);
}

KIV::CObject3d* GraphicItem::FindObject3dById(const KIV::uint64& tag) const {
  for (const ObjectEntry& entry : m_Objects) {
    for (KIV::uint64 held : entry.tags) {
      if (held == tag) return entry.object;
    }
  }
  return nullptr;
}

void GraphicItem::CollectEntriesWithId(KIV::CGrowableArray<KIV::CObject3d*>& out, const KIV::uint64& tag) const {
  out.Clear();
  for (const ObjectEntry& entry : m_Objects) {
    for (KIV::uint64 held : entry.tags) {
      if (held == tag) {
        out.PushBack(entry.object);
        // An object whose tags repeat the identifier is still listed once.
        break;
      }
    }
  }
}

void GraphicItem::CollectObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const {
  out.Clear();
  for (const ObjectEntry& entry : m_Objects) out.PushBack(entry.object);
}

void GraphicItem::CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const {
  out.Clear();
  for (const ObjectEntry& entry : m_Objects) {
    if (entry.object->GetParent() == nullptr) out.PushBack(entry.object);
  }
}

// A missing entry or parameter gives a default-made vector, which a stored one may equal;
// HasObjectParam tells the two apart.
KIV::GVector3 GraphicItem::GetEntryParam(int entry, const KIV::uint64& param) const {
  if (entry < 0 || entry >= m_Objects.Count()) return {};
  for (const ObjParam& held : m_Objects[entry].params) {
    if (held.m_Id == param) return held.m_Value;
  }
  return {};
}

bool GraphicItem::HasObjectParam(const KIV::CObject3d* object, const KIV::uint64& param) const {
  const int entry = FindEntryOf(object);
  if (entry < 0) return false;
  for (const ObjParam& held : m_Objects[entry].params) {
    if (held.m_Id == param) return true;
  }
  return false;
}

KIV::GVector3 GraphicItem::GetObjectParam(const KIV::CObject3d* object, const KIV::uint64& param) const {
  const int entry = FindEntryOf(object);
  return entry >= 0 ? GetEntryParam(entry, param) : KIV::GVector3{};
}

void GraphicItem::WriteMatrix(const KIV::GMatrix& matrix) {
  for (const ObjectEntry& entry : m_Objects) StoreMatrix(entry.Controller(), matrix);
}

void GraphicItem::SetHidden(bool hidden, int view) {
  const BufferLock held;
  SetHidden(held, hidden, view);
}

void GraphicItem::SetHidden(const BufferLock& held, bool hidden, int view) {
  for (const ObjectEntry& entry : m_Objects) {
    // The entry keeps the object's controller: no search of the object's controllers per object and view.
    SetHiddenDeferred(held, entry.Controller(), entry.object, hidden ? 1 : 0, view);
  }
}

void GraphicItem::SetLightState(int state) {
  m_iLightState = state;
  ShowLight();
}

void GraphicItem::SetBrokenState(int state) {
  m_iBrokenState = state;
  ShowLight();
}

void GraphicItem::ShowLight() {
  const int shown = IsLightShown() ? 1 : 0;
  // Both setters end here, so a change that leaves the outcome alone writes nothing. The last
  // outcome starts at -1, which matches neither 0 nor 1, so the first call always writes. Light 1
  // with broken 0 shows the item; broken 1 then gives 0 and hides it; light 0 after that is
  // skipped.
  if (shown == m_iLightShown) return;
  m_iLightShown = shown;
  const BufferLock held;  // both views' stores under one hold
  for (int view = 0; view < 2; ++view) SetHidden(held, shown == 0, view);
}

}  // namespace GCLib
