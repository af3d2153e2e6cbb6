/*
 * Holds a counted reference to each registered behaviour and drives the enabled ones once per
 * frame. A frame makes two passes over one count, taken before the first pass, so with 3
 * behaviours a fourth added meanwhile gets neither update until the next frame. The destructor
 * tears down through ReleaseAll.
 */
#include "kiv/engine/EntityManager.h"


namespace KIV {

IBehaviourBase::~IBehaviourBase() = default;

CEntityManager::CEntityManager(CEngine* engine) : m_engine(engine) {}

CEntityManager::~CEntityManager() { ReleaseAll(); }

bool CEntityManager::AddBehaviour(IBehaviourBase* behaviour, const char* name) {
  if (behaviour == nullptr || m_releasing) return false;
  for (const Entry& entry : m_entries) {
    if (entry.behaviour == behaviour) return false;
  }
  // The list's own reference, given back by Release in ReleaseAll.
  behaviour->AddRef();
  m_entries.push_back(Entry{behaviour, name != nullptr ? name : ""});
  behaviour->SetEngine(m_engine);
  return true;
}

IBehaviourBase* CEntityManager::GetBehaviour(int index) const {
  if (index < 0 || index >= GetBehaviourCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].behaviour;
}

const char* CEntityManager::GetBehaviourName(int index) const {
  if (index < 0 || index >= GetBehaviourCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].name.c_str();
}

IBehaviourBase* CEntityManager::FindBehaviour(const char* name) const {
  if (name == nullptr) name = "";
  for (const Entry& entry : m_entries) {
    if (entry.name == name) return entry.behaviour;
  }
  return nullptr;
}

void CEntityManager::UpdateFrame(float time, float elapsed) { UpdateAll(SecondaryUpdateAll(time, elapsed), time, elapsed); }

size_t CEntityManager::SecondaryUpdateAll(float time, float elapsed) {
  // Indexed on purpose: a behaviour may add another one while it is updated.
  const size_t count = m_entries.size();
  // The second bound ends the pass if an update empties the list through ReleaseAll.
  for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
    IBehaviourBase* behaviour = m_entries[i].behaviour;
    if (behaviour->IsEnabled()) behaviour->SecondaryUpdate(time, elapsed);
  }
  return count;
}

void CEntityManager::UpdateAll(size_t count, float time, float elapsed) {
  for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
    IBehaviourBase* behaviour = m_entries[i].behaviour;
    if (behaviour->IsEnabled()) behaviour->Update(time, elapsed);
  }
}

void CEntityManager::ReleaseAll() {
  if (m_releasing) return;
  m_releasing = true;
  while (!m_entries.empty()) {
    IBehaviourBase* behaviour = m_entries.back().behaviour;
    // Off the list before Stop runs, so a lookup made from Stop no longer finds it. Meanwhile
    // m_releasing refuses additions and nested calls, so the loop cannot be refilled.
    m_entries.pop_back();
    behaviour->Stop();
    behaviour->Release();
  }
  m_releasing = false;
}

void CEntityManager::Reserve(int count) {
  if (count > 0) m_entries.reserve(static_cast<size_t>(count));
}

}  // namespace KIV
