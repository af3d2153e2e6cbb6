/*
 * Reads a tree of input items from XML and updates it against a given input manager, doing both
 * only in official QA mode. The container is owned and replaced by each load, while the manager is
 * only borrowed. The on-screen view is a separate plain pointer that the list never touches.
 */
#include "gamelibs/input/CheatInputList.h"

#include "gamelibs/input/InputItem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace {

OnScreenInfoView* g_pOnScreenInfoView = nullptr;

}  // namespace

CheatInputList& CheatInputList::Instance() {
  static CheatInputList s_list;
  return s_list;
}

CheatInputList::~CheatInputList() { Clear(); }

void CheatInputList::Clear() {
  // The container was built by the reader from this class's metadata, so it is destroyed through
  // the same class's instancer.
  if (m_pContainer != nullptr) Input::InputItemContainer::GetMetadata()->GetInstancer()->Destroy(m_pContainer);
  m_pContainer = nullptr;
  m_pInputManager = nullptr;
}

void CheatInputList::Load(const char* path, KIV::CInputManager* inputManager) {
  if (!IsOfficialQAMode(true)) return;
  Clear();
  XmlMetadataReader reader;
  m_pContainer = static_cast<Input::InputItemContainer*>(
      reader.ReadFile(path, nullptr, Input::InputItemContainer::GetMetadata()));
  // A failed read leaves the container null, which Update checks, so the manager can be stored all
  // the same.
  if (m_pContainer == nullptr) Input::InputLog().Warning("\"%s\" could not be read: no cheat keys", path != nullptr ? path : "");
  m_pInputManager = inputManager;
}

void CheatInputList::Update() {
  if (!IsOfficialQAMode(false) || m_pContainer == nullptr || m_pInputManager == nullptr) return;
  Input::InputUpdateParams params;
  params.m_pInputManager = m_pInputManager;
  params.m_fFrameTime = 0.0f;
  m_pContainer->Update(&params);
}

OnScreenInfoView* GetOnScreenInfoView() { return g_pOnScreenInfoView; }
void SetOnScreenInfoView(OnScreenInfoView* view) { g_pOnScreenInfoView = view; }
