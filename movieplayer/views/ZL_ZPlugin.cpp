/*
 * Links plug-ins into a doubly linked chain and routes offered clips to their movie interfaces.
 * The chain is separate from the list a view keeps, so a dying plug-in has to leave both.
 */
#include "movieplayer/views/ZL_ZPlugin.h"

#include "movieplayer/views/ZL_ZPluginView.h"

bool CZL_ZPluginMovieInterface::TakeChild(CZL_ZPlacedObj* object) {
  return GetName()[0] != '\0' && m_pPlugin != nullptr && m_pPlugin->OfferPlacedObj(object);
}

CZL_ZPlugin::CZL_ZPlugin() : m_interface(this) {}

CZL_ZPlugin::~CZL_ZPlugin() {
  // A plug-in that goes before its view leaves the view's list and its chain.
  if (m_pOwner != nullptr) m_pOwner->RemovePlugin(this);
  if (m_pPreviousInChain != nullptr) m_pPreviousInChain->m_pNextInChain = m_pNextInChain;
  if (m_pNextInChain != nullptr) m_pNextInChain->m_pPreviousInChain = m_pPreviousInChain;
}

bool CZL_ZPlugin::OfferPlacedObj(CZL_ZPlacedObj* object) {
  // The base refuses a named interface, so TakeChild, which forwards only for named ones, gets
  // false unless a plug-in class overrides this.
  if (m_interface.GetName()[0] != '\0') return false;
  return m_interface.OfferChild(object);
}

void CZL_ZPlugin::AppendToChain(CZL_ZPlugin* other) {
  if (other == nullptr || other == this) return;
  CZL_ZPlugin* first = this;
  while (first->m_pPreviousInChain != nullptr) first = first->m_pPreviousInChain;
  CZL_ZPlugin* last = this;
  while (last->m_pNextInChain != nullptr) {
    if (last->m_pNextInChain == other) return;
    last = last->m_pNextInChain;
  }
  last->m_pNextInChain = other;
  other->m_pPreviousInChain = last;
  // Later interfaces hang directly under the first one's: appending C to the chain A-B makes B and
  // C both subs of A.
  first->m_interface.AddSubInterface(&other->m_interface);
}

CZL_ZPlacedObj* CZL_ZPlugin::GetChainPlacedObj() {
  for (CZL_ZPlugin* p = this; p != nullptr; p = p->m_pPreviousInChain) {
    if (CZL_ZPlacedObj* object = p->GetPlacedObj()) return object;
  }
  return nullptr;
}
