#pragma once
// Stand-ins the game-mode controller tests share: a menu machine's two handlers and the 3D resources
// module, each recording what the controller asked of it.
#include <string>
#include <vector>

#include "flow/menu/MenuInterfaces.h"
#include "gamelibs/loading/Resources3dModule.h"

namespace flowtest {

// A menu machine's two handlers, recording the labels and keeping the parameters.
class FakeMenu : public IFSMLabelHandler, public IFSMParameterHandler {
 public:
  void JumpToLabel(const char* label) override { labels.push_back(label); }
  void PostJumpLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void SetParameter(const char* name, bool value) override {
    if (FSMParameter* found = list.Find(name)) {
      found->Value = value;
      return;
    }
    FSMParameter parameter;
    parameter.Name.Assign(name);
    parameter.Value = value;
    list.Parameters.PushBack(parameter);
  }
  FSMParameterList& GetParameters() override { return list; }
  bool Has(const char* name, bool value) const {
    const FSMParameter* found = list.Find(name);
    return found != nullptr && found->Value == value;
  }
  // -1 when the menu never heard of the parameter.
  int Get(const char* name) const {
    const FSMParameter* found = list.Find(name);
    return found != nullptr ? (found->Value ? 1 : 0) : -1;
  }
  std::vector<std::string> labels;
  FSMParameterList list;
};

// Ready and idle at once; records only whether the menu's resources are kept ("keep") or let go
// ("release").
class FakeResources : public IResources3dModule {
 public:
  static inline const ClassID s_ClassID{"GameModeTestResources", &IResources3dModule::s_ClassID};
  const ClassID& GetClassID() const override { return s_ClassID; }
  void LoadRaceAsync(IResources3dCallback*) override {}
  void CreateRaceData() override {}
  bool IsRaceReady() override { return true; }
  bool IsIdle() override { return true; }
  bool HasRaceResources() override { return false; }
  void UnloadRaceAsync(IResources3dCallback*) override {}
  void SetMenuResources(bool keep) override { calls.push_back(keep ? "keep" : "release"); }
  bool GetMenuResources() const override { return true; }
  void RequestMenuResourceSet(int) override {}
  bool IsFirstGroupDone() const override { return true; }
  bool IsSecondGroupDone() const override { return true; }
  void ReleaseRace() override {}
  void SetPhotoParams(float, KIV::int32, KIV::int32) override {}
  void ClearPhotoState() override {}
  bool SavePhotoTarget(KIV::CGrowableArray<KIV::uint8>&) override { return false; }
  MenuSelectionData& GetMenuRiders() override { return riders; }
  ParcFermeData& GetParcFerme() override { return parcFerme; }
  MenuSelectionData riders;
  ParcFermeData parcFerme;
  std::vector<std::string> calls;
};

}  // namespace flowtest
