/*
 * Builds race elements from configuration records, owns them in one list and passes each operation
 * on to them. CreateElements appends initialised elements, the "All" methods walk the list, and
 * ReleaseAll destroys the elements and empties it. The enabled flag is not checked here, so
 * disabled elements are called too. RaceFsm holds one manager for its global elements, and each
 * RaceState holds another for its own.
 */
#include "gamelib/elements/RaceElementManager.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

static const KIV::LogContext& RaceElementsLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS");
  return log;
}

RaceElementManager::~RaceElementManager() { m_elements.Free(); }

void RaceElementManager::CreateElements(const KIV::CGrowableArray<RaceElement::Config*>& configs, CAbsRace* race) {
  // Calls add to the list: with 3 elements held and 4 configurations, room for 7 is reserved. A
  // failed append is still handled below.
  const int wanted = m_elements.Count() + configs.Count();
  if (m_elements.Capacity() < wanted) m_elements.Reserve(wanted);
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  for (RaceElement::Config* config : configs) {
    RaceElement* element = config != nullptr ? config->CreateElement() : nullptr;
    if (element == nullptr) {
      RaceElementsLog().Error("race elements: a configuration makes no element, skipped");
      continue;
    }
    // For a RaceState this call comes back to CreateElements on the state's own manager, so nested
    // elements are complete before the state is appended.
    element->Init(config, FindSettings(config->Name, settings), race);
    if (!m_elements.PushBack(element)) {
      // The element is already initialised but not in the list, so ReleaseAll would never reach
      // it; it is undone and freed here.
      element->Release(race);
      MemDelete(element);
      RaceElementsLog().Error("race elements: no room for an element, skipped");
    }
  }
}

RaceElement::Settings* RaceElementManager::FindSettings(const CObjectId& name, const CAbsRaceSettings* settings) {
  if (settings == nullptr) return nullptr;
  for (RaceElement::Settings* record : settings->m_RaceElements) {
    if (record != nullptr && record->Id == name) return record;
  }
  return nullptr;
}

void RaceElementManager::SetupAll(CAbsRace* race) {
  for (RaceElement* element : m_elements) element->Setup(race);
}

void RaceElementManager::ActivateAll(void* context) {
  for (RaceElement* element : m_elements) element->Activate(context);
}

int RaceElementManager::UpdateAll(const RaceElement::StepInfo* step) {
  int result = 0;
  // Each result overwrites the one before: results 1 then 0 give 0. A non-zero result does not
  // stop the loop.
  for (RaceElement* element : m_elements) result = element->Update(step);
  return result;
}

void RaceElementManager::FrameUpdateAll(float frameTime) {
  for (RaceElement* element : m_elements) element->FrameUpdate(frameTime);
}

void RaceElementManager::DeactivateAll(void* context) {
  for (int i = m_elements.Count() - 1; i >= 0; --i) m_elements[i]->Deactivate(context);
}

void RaceElementManager::ReleaseAll(CAbsRace* race) {
  for (int i = m_elements.Count() - 1; i >= 0; --i) {
    RaceElement* element = m_elements[i];
    // While element i is released, those before it are still alive; the entries after it have been
    // freed and stay in the list until Clear.
    element->Release(race);
    MemDelete(element);
  }
  m_elements.Clear();
}

void RaceElementManager::ResetAll() {
  for (int i = m_elements.Count() - 1; i >= 0; --i) m_elements[i]->Reset();
}

void RaceElementManager::ReadStateAll(NET::BitStream& stream) {
  // No names or lengths are added around the elements' data, so reader and writer need the same
  // elements in the same order, each reading exactly what it wrote.
  for (RaceElement* element : m_elements) element->ReadState(stream);
}

void RaceElementManager::WriteStateAll(NET::BitStream& stream) {
  for (RaceElement* element : m_elements) element->WriteState(stream);
}

RaceElement* RaceElementManager::FindElement(const CObjectId& name) const {
  for (RaceElement* element : m_elements) {
    if (element->GetName() == name) return element;
  }
  return nullptr;
}

RaceElement* RaceElementManager::FindByClassId(KIV::uint64 classId) const {
  for (RaceElement* element : m_elements) {
    // Compares the configuration's class, not the element's own GetClassID; with several elements
    // of one class the earliest made is found.
    if (element->GetConfigClassID() == classId) return element;
  }
  return nullptr;
}
