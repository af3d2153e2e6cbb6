#pragma once
// RaceElementManager: an ordered list of owned race elements and the fan-out of the element
// operations over it. Creation, set-up, activation, updates and the state operations run first to
// last; deactivation, release and reset run last to first, so an element may rely on the ones made
// before it.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/GrowableArray.h"

class CAbsRaceSettings;

class RaceElementManager {
 public:
  RaceElementManager() = default;
  RaceElementManager(const RaceElementManager&) = delete;
  RaceElementManager& operator=(const RaceElementManager&) = delete;
  // Frees the list's storage only: owners call ReleaseAll first.
  virtual ~RaceElementManager();

  // For each configuration in order: its element, the settings of its name from the race's settings,
  // Init, appended. A configuration that makes no element (a base record, or out of memory) is
  // skipped with a logged error.
  void CreateElements(const KIV::CGrowableArray<RaceElement::Config*>& configs, CAbsRace* race);
  // The first record of the settings' "RaceElement" list whose Id is the name, or null.
  static RaceElement::Settings* FindSettings(const CObjectId& name, const CAbsRaceSettings* settings);

  void SetupAll(CAbsRace* race);
  void ActivateAll(void* context);
  // The last element's result (callers ignore it); 0 for an empty list.
  int UpdateAll(const RaceElement::StepInfo* step);
  void FrameUpdateAll(float frameTime);
  void DeactivateAll(void* context);
  // Last to first: Release, then the element is destroyed and freed; the list ends empty.
  void ReleaseAll(CAbsRace* race);
  void ResetAll();
  void ReadStateAll(NET::BitStream& stream);
  void WriteStateAll(NET::BitStream& stream);

  // The first element of the name / of the configuration class identifier, or null.
  RaceElement* FindElement(const CObjectId& name) const;
  RaceElement* FindByClassId(KIV::uint64 classId) const;

  int GetCount() const { return m_elements.Count(); }
  RaceElement* GetElement(int index) const {
    return index >= 0 && index < m_elements.Count() ? m_elements[index] : nullptr;
  }

 private:
  KIV::CGrowableArray<RaceElement*> m_elements;
};
