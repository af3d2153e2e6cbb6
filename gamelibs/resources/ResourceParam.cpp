/*
 * Implements the ownership and the sorted lookup of a request's parameter record. Copying and
 * destruction go through CopyFrom and Release, which recurse into the component parameters because
 * those are records too. The attribute methods share LowerBound, so they depend on the array
 * staying sorted by id.
 */
#include "gamelibs/resources/ResourceParam.h"

#include "genericlib/MemoryHelpers.h"

namespace ResourceManagement {

// Start-up object: the shared empty record, in its final state from load time.
constinit const ResourceParam g_emptyResourceParam;

CustomParamBase::~CustomParamBase() = default;

void DestroyCustomParam(CustomParamBase* custom) { MemDelete(custom); }

ResourceParam::ResourceParam(const ResourceParam& other) { CopyFrom(other); }

// Release comes first because CopyFrom appends to the arrays and overwrites m_custom. Without the
// self check it would destroy its own source.
ResourceParam& ResourceParam::operator=(const ResourceParam& other) {
  if (this == &other) return *this;
  Release();
  CopyFrom(other);
  return *this;
}

ResourceParam::~ResourceParam() { Release(); }

const ResourceParam& ResourceParam::GetEmpty() { return g_emptyResourceParam; }

// Expects an empty record. Attributes keep the order of the source and so stay sorted. Copying a
// component's param runs the copy constructor, which comes back here for the next level; a copy
// that cannot be appended is freed at once.
void ResourceParam::CopyFrom(const ResourceParam& other) {
  m_attributes.Reserve(other.m_attributes.Count());
  for (const Attribute& attribute : other.m_attributes) m_attributes.PushBack(attribute);

  m_components.Reserve(other.m_components.Count());
  for (const Component& component : other.m_components) {
    Component copy;
    copy.id = component.id;
    copy.typeId = component.typeId;
    if (component.param != nullptr) copy.param = MemNew<ResourceParam>(*component.param);
    if (!m_components.PushBack(copy)) MemDelete(copy.param);
  }

  m_custom = other.m_custom != nullptr ? other.m_custom->Clone() : nullptr;
}

void ResourceParam::Release() {
  DestroyCustomParam(m_custom);
  m_custom = nullptr;
  // Component has no destructor of its own, so the params must be deleted before the array that
  // points to them is freed.
  for (Component& component : m_components) MemDelete(component.param);
  m_components.Free();
  m_attributes.Free();
}

int ResourceParam::LowerBound(const CObjectId& id) const {
  return LowerBoundById(m_attributes, id, [](const auto& e) -> const CObjectId& { return e.id; });
}

// With ids 10 and 30 stored, setting 20 finds index 1 and inserts between them. Null text is
// stored as empty, which HasAttribute then reports as absent.
bool ResourceParam::SetAttribute(const CObjectId& id, const char* text) {
  const int index = LowerBound(id);
  if (index < m_attributes.Count() && m_attributes[index].id == id) {
    m_attributes[index].value.Assign(text != nullptr ? text : "");
    return true;
  }
  Attribute attribute;
  attribute.id = id;
  attribute.value.Assign(text != nullptr ? text : "");
  return m_attributes.Insert(index, attribute);
}

bool ResourceParam::HasAttribute(const CObjectId& id) const {
  const int index = LowerBound(id);
  return index < m_attributes.Count() && m_attributes[index].id == id && !m_attributes[index].value.IsEmpty();
}

void ResourceParam::RemoveAttribute(const CObjectId& id) {
  const int index = LowerBound(id);
  if (index < m_attributes.Count() && m_attributes[index].id == id) m_attributes.EraseAt(index);
}

const ResourceParam::AttributeText& ResourceParam::GetAttribute(const CObjectId& id) const {
  static const AttributeText empty;
  const int index = LowerBound(id);
  if (index < m_attributes.Count() && m_attributes[index].id == id) return m_attributes[index].value;
  return empty;
}

bool ResourceParam::AddComponent(const CObjectId& typeId, const ResourceParam& param, const CObjectId& id) {
  Component component;
  component.id = id;
  component.typeId = typeId;
  component.param = MemNew<ResourceParam>(param);
  if (component.param == nullptr) return false;
  if (!m_components.PushBack(component)) {
    MemDelete(component.param);
    return false;
  }
  return true;
}

void ResourceParam::RemoveComponent(int index) {
  if (index < 0 || index >= m_components.Count()) return;
  // Fetched before the erase, after which index refers to the next component.
  ResourceParam* param = m_components[index].param;
  m_components.EraseAt(index);
  MemDelete(param);
}

void ResourceParam::SetCustom(CustomParamBase* custom) {
  // Setting the parameter already held must not destroy it. Passing null just drops the current
  // one.
  if (custom == m_custom) return;
  DestroyCustomParam(m_custom);
  m_custom = custom;
}

}  // namespace ResourceManagement
