/*
 * Passes the view's callbacks on to a singly linked list of plug-ins, in the order they were
 * added. Init, frame labels and updates run the base view's part first; input, movie events and
 * the transition check stop at the first plug-in that refuses or answers. The links and the owner
 * pointer live in the plug-ins themselves: adding sets them, removal or the view's destruction
 * clears them.
 */
#include "movieplayer/views/ZL_ZPluginView.h"

#include <cstring>

#include "movieplayer/views/ZL_ZPlugin.h"

CZL_ZPluginView::~CZL_ZPluginView() {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr;) {
    // The next link is read before it is cleared. With its owner null, a plug-in destroyed after
    // the view does not call RemovePlugin on it.
    CZL_ZPlugin* next = p->m_pNext;
    p->m_pOwner = nullptr;
    p->m_pNext = nullptr;
    p = next;
  }
  m_pFirstPlugin = nullptr;
}

void CZL_ZPluginView::Init() {
  CZL_ZView::Init();
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) p->OnViewInit();
}

void CZL_ZPluginView::Close() {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) p->OnViewClose();
}

void CZL_ZPluginView::OnFrameLabel(const char* label) {
  CZL_ZView::OnFrameLabel(label);
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) p->OnFrameLabel(label);
}

void CZL_ZPluginView::Update(float dt) {
  CZL_ZView::Update(dt);
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) p->Update(dt);
}

bool CZL_ZPluginView::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) {
    const char* name = p->GetInterface().GetName();
    // The interface is offered to directly here, because the base OfferPlacedObj refuses anything
    // named. Plug-ins with other names are passed over.
    if (std::strcmp(name, CZL_ZPlugin::kUnusedInterface) == 0) {
      if (p->GetInterface().OfferChild(object)) return true;
    } else if (name[0] == '\0') {
      if (p->OfferPlacedObj(object)) return true;
    }
  }
  return BindLayout(object);
}

bool CZL_ZPluginView::OnInputPressed(KIV::int32 input) {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) {
    if (!p->OnInputPressed(input)) return false;
  }
  return true;
}

bool CZL_ZPluginView::OnInputReleased(KIV::int32 input) {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) {
    if (!p->OnInputReleased(input)) return false;
  }
  return true;
}

int CZL_ZPluginView::OnMovieEvent(const KIV::CObjectId& event) {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) {
    // Zero is an answer too; only -1 lets the next plug-in hear the event.
    const int result = p->OnMovieEvent(event);
    if (result != -1) return result;
  }
  return -1;
}

bool CZL_ZPluginView::CanStartTransitions() {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) {
    if (!p->CanStartTransitions()) return false;
  }
  return true;
}

void CZL_ZPluginView::OnFocusChanged(const ZNavigationFocus* focus) {
  for (CZL_ZPlugin* p = m_pFirstPlugin; p != nullptr; p = p->m_pNext) p->OnFocusChanged(focus);
}

void CZL_ZPluginView::AddPluginChain(CZL_ZPlugin* first) {
  for (CZL_ZPlugin* p = first; p != nullptr && p->m_pOwner == nullptr; p = p->m_pNextInChain) {
    p->m_pOwner = this;
    p->m_pNext = nullptr;
    CZL_ZPlugin** end = &m_pFirstPlugin;
    while (*end != nullptr) end = &(*end)->m_pNext;
    *end = p;
  }
}

void CZL_ZPluginView::RemovePlugin(CZL_ZPlugin* plugin) {
  for (CZL_ZPlugin** link = &m_pFirstPlugin; *link != nullptr; link = &(*link)->m_pNext) {
    // The link is either the head or a predecessor's m_pNext, so removing the first plug-in needs
    // no special case.
    if (*link != plugin) continue;
    *link = plugin->m_pNext;
    plugin->m_pNext = nullptr;
    plugin->m_pOwner = nullptr;
    return;
  }
}
