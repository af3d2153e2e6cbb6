/*
 * Gives registrations a name copy of their own and keeps them in a list through which they can be
 * withdrawn from the global registry. Append only records an entry and registers nothing;
 * RemoveAll later finds the registration by that name. The object, class and listener pointers are
 * copied as they are and not freed here.
 */
#include "genericlib/queries/MetadataRegistrationList.h"

MetadataRegistrationEntry::MetadataRegistrationEntry(const char* name, void* object, const KIV::Metadata::Class* cls,
                                                     KIV::MetadataRegistryListener* listener) {
  SetName(name);
  m_pObject = object;
  m_pClass = cls;
  m_pListener = listener;
}

MetadataRegistrationEntry::MetadataRegistrationEntry(const MetadataRegistrationEntry& other)
    : KIV::MetadataRegistryContext::Entry() {
  SetName(other.m_szName);
  m_pObject = other.m_pObject;
  m_pClass = other.m_pClass;
  m_pListener = other.m_pListener;
}

MetadataRegistrationEntry& MetadataRegistrationEntry::operator=(const MetadataRegistrationEntry& other) {
  if (this != &other) {
    // SetName ignores a null text, so a nameless source needs its own branch; without it the
    // target would keep its old name beside the new pointers.
    if (other.m_szName == nullptr) {
      KIV::FreeRegistryName(m_szName);
      m_szName = nullptr;
    } else {
      SetName(other.m_szName);
    }
    m_pObject = other.m_pObject;
    m_pClass = other.m_pClass;
    m_pListener = other.m_pListener;
  }
  return *this;
}

MetadataRegistrationEntry::~MetadataRegistrationEntry() { KIV::FreeRegistryName(m_szName); }

bool MetadataRegistrationEntry::SetName(const char* text) {
  if (text == nullptr) return true;
  char* copy = KIV::CopyRegistryName(text);  // before the old copy goes: text may be that copy
  KIV::FreeRegistryName(m_szName);
  m_szName = copy;
  return copy != nullptr;
}

MetadataRegistrationList::~MetadataRegistrationList() {
  // Must run before the arrays are freed, since it reads the names stored in m_registered.
  RemoveAll();
  m_kept.Free();
  m_registered.Free();
}

bool MetadataRegistrationList::Append(const KIV::MetadataRegistryContext::Entry& entry) {
  MetadataRegistrationEntry copy(entry.m_szName, entry.m_pObject, entry.m_pClass, entry.m_pListener);
  return m_registered.PushBack(copy);
}

void MetadataRegistrationList::RemoveAll() {
  for (const MetadataRegistrationEntry& entry : m_registered) {
    // A nameless entry has no key to withdraw by, so it is merely dropped by Clear.
    if (entry.m_szName != nullptr) KIV::MetadataRegistry::s_oSingleton.RemoveEntry(entry.m_szName);
  }
  m_registered.Clear();
}
