/*
 * Passes calls on to the held children in list order and folds their answers into one: yes-or-no
 * answers by logical and, counts by sum, lookups by the first match. Without children these give
 * true, 0 and null. AddChild hands a component over to the composite, RemoveChild takes it off the
 * list undeleted, and the destructor deletes what is left. Forwarded settings are not remembered,
 * so a child added later does not get the earlier ones.
 */
#include "gclib/component/GraphicComponentComposite.h"

#include "gclib/behaviours/GraphicBehaviour.h"

namespace GCLib {

GraphicComponentComposite::GraphicComponentComposite(KIV::uint64 ownerId) : GraphicComponentInterface(0, 0) {
  InitLock();
  SetOwnerId(ownerId);
}

GraphicComponentComposite::~GraphicComponentComposite() {
  // A child added twice is destroyed once.
  for (int i = 0; i < m_Children.Count(); ++i) {
    GraphicComponentInterface* child = m_Children[i].component;
    // Only the pointer values are compared, so a child already deleted is never read. With the
    // entries A, B, A the third finds A at index 0 and is passed over. The list must stay whole
    // until the loop ends.
    bool earlier = false;
    for (int j = 0; j < i && !earlier; ++j) earlier = m_Children[j].component == child;
    if (!earlier) delete child;
  }
  m_Children.Free();
}

template <class F>
bool GraphicComponentComposite::ForAll(F&& f) {
  bool all = true;
  // The call stands left of && so that it is made for every child even after one has answered
  // false; swapped round, the first false would cut the rest off. Answers of true, false, true
  // call all three and give false.
  for (const Child& child : m_Children) all = f(child.component) && all;
  return all;
}

bool GraphicComponentComposite::AttachBehaviours() {
  return ForAll([](GraphicComponentInterface* c) { return c->AttachBehaviours(); });
}

void GraphicComponentComposite::Reset() {
  for (const Child& child : m_Children) child.component->Reset();
}

// A query, so unlike the ForAll calls it may stop at the first child that says no.
bool GraphicComponentComposite::AreBehavioursAttached() const {
  for (const Child& child : m_Children) {
    if (!child.component->AreBehavioursAttached()) return false;
  }
  return true;
}

void GraphicComponentComposite::SetCustomFlag(bool flag) {
  for (const Child& child : m_Children) child.component->SetCustomFlag(flag);
}

void GraphicComponentComposite::SetLowQualityLod(KIV::int32 level) {
  for (const Child& child : m_Children) child.component->SetLowQualityLod(level);
}

MaterialParamHandle GraphicComponentComposite::AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic,
                                                                    const MaterialParamValue* value) {
  for (const Child& child : m_Children) child.component->AcquireMaterialParam(materialIndex, semantic, value);
  // The children's own handles are not passed on: the caller gets a default-made one, whatever the
  // children answered.
  return {};
}

void GraphicComponentComposite::ResubmitMaterialParams() {
  for (const Child& child : m_Children) child.component->ResubmitMaterialParams();
}

void GraphicComponentComposite::AddChild(GraphicComponentInterface* component, const KIV::uint64& roleId) {
  // Null is refused here because the loops elsewhere use the pointers unchecked. A component
  // already listed is accepted again and then receives each forwarded call once per entry.
  if (component == nullptr) return;
  Child child;
  child.component = component;
  child.roleId = roleId;
  m_Children.PushBack(child);
}

bool GraphicComponentComposite::RemoveChild(const KIV::uint64& ownerId) {
  for (int i = 0; i < m_Children.Count(); ++i) {
    if (m_Children[i].component->GetOwnerId() == ownerId) {
      // Only the entry goes. The component lives on and the destructor no longer reaches it
      // through this entry, so a caller that still needs the pointer fetches it with FindChild
      // first.
      m_Children.EraseAt(i);
      return true;
    }
  }
  return false;
}

GraphicComponentInterface* GraphicComponentComposite::FindChild(const KIV::uint64& ownerId) const {
  for (const Child& child : m_Children) {
    if (child.component->GetOwnerId() == ownerId) return child.component;
  }
  return nullptr;
}

GraphicComponentInterface* GraphicComponentComposite::GetChild(int index) const {
  return index >= 0 && index < m_Children.Count() ? m_Children[index].component : nullptr;
}

// Compares the role stored in the entry, not the component's own owner identifier; when two
// children share a role, the one earlier in the list answers.
GraphicComponentInterface* GraphicComponentComposite::FindChildByRole(const KIV::uint64& roleId) const {
  for (const Child& child : m_Children) {
    if (child.roleId == roleId) return child.component;
  }
  return nullptr;
}

void GraphicComponentComposite::RebindTextures() {
  for (const Child& child : m_Children) child.component->RebindTextures();
}

void GraphicComponentComposite::BindTexture(KIV::CObject3d* object, KIV::ITexture* texture, const void* textureEntry) {
  for (const Child& child : m_Children) child.component->BindTexture(object, texture, textureEntry);
}

// Every child gets the same arguments, and the sum hides which child contributed what: answers of
// 2 and 3 give 5.
int GraphicComponentComposite::CreateGraphicItem(const char* name, const GraphicItemObjectDesc* objects, int objectCount,
                                                 const char* tags, KIV::uint32 itemClassId) {
  int sum = 0;
  for (const Child& child : m_Children) sum += child.component->CreateGraphicItem(name, objects, objectCount, tags, itemClassId);
  return sum;
}

bool GraphicComponentComposite::RemoveGraphicItem(KIV::uint64 itemId) {
  return ForAll([itemId](GraphicComponentInterface* c) { return c->RemoveGraphicItem(itemId); });
}

bool GraphicComponentComposite::SetBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId, bool enabled) {
  return ForAll([&](GraphicComponentInterface* c) { return c->SetBehaviourEnabledInGroup(groupId, behaviourId, enabled); });
}

int GraphicComponentComposite::AddGroup(const char* name) {
  int sum = 0;
  for (const Child& child : m_Children) sum += child.component->AddGroup(name);
  return sum;
}

bool GraphicComponentComposite::RemoveGroup(KIV::uint64 groupId) {
  return ForAll([groupId](GraphicComponentInterface* c) { return c->RemoveGroup(groupId); });
}

bool GraphicComponentComposite::SetGroupActive(KIV::uint64 groupId, KIV::int32 mode) {
  return ForAll([&](GraphicComponentInterface* c) { return c->SetGroupActive(groupId, mode); });
}

bool GraphicComponentComposite::SetAllGroupsActive(KIV::int32 mode) {
  return ForAll([mode](GraphicComponentInterface* c) { return c->SetAllGroupsActive(mode); });
}

int GraphicComponentComposite::AddObject3d(KIV::CObject3d* object, const char* name) {
  int sum = 0;
  for (const Child& child : m_Children) sum += child.component->AddObject3d(object, name);
  return sum;
}

bool GraphicComponentComposite::RemoveObject3d(const KIV::uint64& key) {
  return ForAll([&key](GraphicComponentInterface* c) { return c->RemoveObject3d(key); });
}

void GraphicComponentComposite::DestroyBehaviours() {
  for (const Child& child : m_Children) child.component->DestroyBehaviours();
}

void GraphicComponentComposite::ReleaseObjects3d() {
  for (const Child& child : m_Children) child.component->ReleaseObjects3d();
}

void GraphicComponentComposite::DestroyGraphicItems() {
  for (const Child& child : m_Children) child.component->DestroyGraphicItems();
}

void GraphicComponentComposite::SetUpdateState(KIV::int32 state) {
  for (const Child& child : m_Children) {
    child.component->OnUpdateStateChanging(state);
    child.component->SetUpdateState(state);
  }
}

const GraphicComponentComposite::Child* GraphicComponentComposite::FindChildEntry(const KIV::uint64& ownerId,
                                                                                  const KIV::uint64& roleId) const {
  for (const Child& child : m_Children) {
    // Both identifiers must match, which tells two entries of one component under different roles
    // apart. The answer points into the list, so it holds only until the list changes.
    if (child.component->GetOwnerId() == ownerId && child.roleId == roleId) return &child;
  }
  return nullptr;
}

GraphicBehaviourInterface* GraphicComponentComposite::AddBehaviourToChildren(KIV::uint32 classId, const char* name,
                                                                             const KIV::uint64* parameterIds,
                                                                             const char* const* parameterValues,
                                                                             int parameterCount) {
  GraphicBehaviourInterface* last = nullptr;
  for (const Child& child : m_Children) {
    // AddBehaviour is called on GraphicComponent, so a child of another kind, such as a nested
    // composite, is passed over. It also sets the answer back to null, so a null answer does not
    // mean that earlier children got nothing.
    auto* component = dynamic_cast<GraphicComponent*>(child.component);
    last = component != nullptr ? component->AddBehaviour(classId, name, parameterIds, parameterValues, parameterCount) : nullptr;
  }
  return last;
}

bool GraphicComponentComposite::RemoveBehaviourFromChildren(KIV::uint64 behaviourId) {
  return ForAll([behaviourId](GraphicComponentInterface* c) { return c->RemoveBehaviour(behaviourId); });
}

bool GraphicComponentComposite::SetBehaviourActiveInChildren(KIV::uint64 behaviourId, bool active) {
  return ForAll([&](GraphicComponentInterface* c) {
    GraphicBehaviourInterface* behaviour = c->FindBehaviour(behaviourId);
    // A child without the behaviour makes the whole answer false, yet the other children are still
    // switched, as ForAll goes on.
    if (behaviour == nullptr) return false;
    behaviour->SetActive(active);
    return true;
  });
}

}  // namespace GCLib
