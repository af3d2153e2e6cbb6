#include "net/session/CRN_NetHostList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "net/NetMemoryPool.h"
#include "net/transport/PoolAllocator.h"

namespace NET {

CRN_NetHostList* CRN_NetHostList::Create() { return new (std::nothrow) CRN_NetHostList(); }

void CRN_NetHostList::DestroyWithHosts(CNetHostListBase* list) {
  if (list == nullptr) return;
  if (auto* own = dynamic_cast<CRN_NetHostList*>(list)) own->DestroyHosts();
  delete list;
}

CRN_NetHostList::~CRN_NetHostList() { PoolFree(m_begin); }

bool CRN_NetHostList::Append(INetHost* host) {
  if (m_end == m_capacity) {
    const size_t count = static_cast<size_t>(m_end - m_begin);
    const size_t grown = count == 0 ? 8 : count * 2;
    auto** array = static_cast<INetHost**>(PoolAllocBytes(grown * sizeof(INetHost*)));
    if (array == nullptr) return false;
    if (count != 0) std::memcpy(array, m_begin, count * sizeof(INetHost*));
    PoolFree(m_begin);
    m_begin = array;
    m_end = array + count;
    m_capacity = array + grown;
  }
  *m_end++ = host;
  return true;
}

void CRN_NetHostList::DestroyHosts() {
  for (INetHost** p = m_begin; p != m_end; ++p) PoolDelete(*p);
  m_end = m_begin;
}

void CRN_NetHostList::SortStable(bool (*before)(const INetHost& a, const INetHost& b)) {
  if (before == nullptr || m_begin == m_end) return;
  std::stable_sort(m_begin, m_end, [before](const INetHost* a, const INetHost* b) { return before(*a, *b); });
}

}  // namespace NET
