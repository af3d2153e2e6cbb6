#include "online/KVElementContainer.h"

namespace {
const KVElement* FindChildByKey(const KVElement& parent, const char* key) {
  for (const KVElement& child : parent.children) {
    if (child.name == key) return &child;
  }
  return nullptr;
}
}  // namespace

const KVElement* KVElementContainer::FindElement(const char* key) const {
  return key != nullptr ? FindChildByKey(m_Root, key) : nullptr;
}

KVElement* KVElementContainer::FindElement(const char* key) {
  return const_cast<KVElement*>(static_cast<const KVElementContainer*>(this)->FindElement(key));
}

void KVElementContainer::AssignElement(KVElement& destination, const KVElement& source) {
  if (&destination == &source) return;
  destination.value = source.value;
  for (KVElement& child : destination.children) {
    const KVElement* match = FindChildByKey(source, child.name.c_str());
    if (match != nullptr) AssignElement(child, *match);
  }
}

void KVElementContainer::TakeElementValues(KVElement& destination, const KVElement& source) {
  if (&destination == &source) return;
  if (!source.value.IsEmpty()) destination.value = source.value;
  for (NamedXmlDataRegistry::Attribute& attribute : destination.attributes) {
    const NamedXmlDataRegistry::Attribute* match = source.FindAttribute(attribute.name.c_str());
    if (match != nullptr) attribute.value = match->value;
  }
  for (KVElement& child : destination.children) {
    const KVElement* match = FindChildByKey(source, child.name.c_str());
    if (match != nullptr) TakeElementValues(child, *match);
  }
}
