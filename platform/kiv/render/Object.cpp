/*
 * Destroys objects and returns their memory, and sets a name together with its hash.
 */
#include "kiv/render/Object.h"

#include "kiv/core/Hash.h"

namespace KIV {

Object::~Object() = default;

Object::DeallocatorFunc Object::GetDeallocatorFunc() const { return &Object::FreeObject; }

void Object::FreeObject(Object* object) {
  if (object == nullptr) return;
  // Must come before the destructor: afterwards the complete object's start can no longer be
  // found.
  void* block = dynamic_cast<void*>(object);
  object->~Object();
  IAllocator::Instance()->Free(block, "", 0, "", kAllocObject);
}

void NamedObject::SetName(const char* name) {
  m_name = name != nullptr ? name : "";
  m_nameId = Hash64(m_name.c_str());
}

}  // namespace KIV
