/*
 * Gives a class an identifier and up to two parents, forming a graph that IsA climbs to test
 * ancestry. Parents are kept as pointers, so they must outlive their use here.
 */
#include "genericlib/ClassID.h"

ClassID::ClassID(const KIV::TString<char>& name, const ClassID* parent) : m_id(name.c_str()) {
  SetParents(parent, nullptr, 1);
}

ClassID::ClassID(const char* name, const ClassID* parent) : m_id(name) { SetParents(parent, nullptr, 1); }

ClassID::ClassID(const CObjectId& id, const ClassID* parent) : m_id(id) { SetParents(parent, nullptr, 1); }

ClassID::ClassID(const KIV::TString<char>& name, const ClassID* firstParent, const ClassID* secondParent)
    : m_id(name.c_str()) {
  SetParents(firstParent, secondParent, 2);
}

ClassID::ClassID(const char* name, const ClassID* firstParent, const ClassID* secondParent) : m_id(name) {
  SetParents(firstParent, secondParent, 2);
}

void ClassID::SetParents(const ClassID* firstParent, const ClassID* secondParent, int count) {
  // Exactly as many slots as parents: there are hundreds of these and they never grow.
  if (!m_Base.Reserve(count)) return;
  // A null parent still takes a slot; IsA skips it.
  m_Base.PushBack(firstParent);
  if (count > 1) m_Base.PushBack(secondParent);
}

void ClassID::InitEmpty() {
  m_id = CObjectId();
  m_Base.Free();
}

// Depth first: the class itself, then each parent's whole ancestry in stored order. The links must
// not form a cycle, or the recursion might not end.
bool ClassID::IsA(const CObjectId& id) const {
  if (id == m_id) return true;
  for (const ClassID* parent : m_Base) {
    if (parent != nullptr && parent->IsA(id)) return true;
  }
  return false;
}
