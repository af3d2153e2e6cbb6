#pragma once
// Stand-ins the game-mode controller, race-state and career tests share: a menu machine's two
// handlers and the 3D resources module, each recording what it was asked.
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
  bool HasLabel(const char* label) const override {
    for (const std::string& missing : missingLabels) {
      if (missing == label) return false;
    }
    return true;
  }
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
  std::vector<std::string> missingLabels;  // labels the machine lacks
  FSMParameterList list;
};

// The 3D resources module as the game-mode, race-state and career tests need it: ready and idle
// unless told otherwise. It records what it was asked, in order: "load", "create", "unload", and
// whether the menu's resources are kept ("keep") or let go ("release"), into an outside log shared with
// other stand-ins when given one, else into `calls`. It keeps the callback of a load or unload for the
// test to answer, and hands out a photo picture of `pictureSize` bytes, keeping what a texture was
// made of.
class FakeResources : public IResources3dModule {
 public:
  static inline const ClassID s_ClassID{"GameModeTestResources", &IResources3dModule::s_ClassID};
  FakeResources() = default;
  explicit FakeResources(std::vector<std::string>* log) : m_pLog(log) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void LoadRaceAsync(IResources3dCallback* callback) override {
    Record("load");
    pending = callback;
  }
  void CreateRaceData() override { Record("create"); }
  bool IsRaceReady() override { return ready; }
  const char* GetRaceLoadError() const override { return loadError; }
  bool IsIdle() override { return idle; }
  bool HasRaceResources() override { return holds; }
  void UnloadRaceAsync(IResources3dCallback* callback) override {
    Record("unload");
    pending = callback;
  }
  void SetMenuResources(bool keep) override { Record(keep ? "keep" : "release"); }
  bool GetMenuResources() const override { return true; }
  void RequestMenuResourceSet(int) override {}
  bool IsFirstGroupDone() const override { return true; }
  bool IsSecondGroupDone() const override { return true; }
  void ReleaseRace() override {}
  void SetPhotoParams(float, KIV::int32, KIV::int32) override {}
  void ClearPhotoState() override {}
  bool SavePhotoTarget(KIV::CGrowableArray<KIV::uint8>& image) override {
    if (pictureSize == 0 || !image.Resize(pictureSize)) return false;
    for (int i = 0; i < pictureSize; ++i) image[i] = static_cast<KIV::uint8>(i % 251 + 1);
    return true;
  }
  KIV::uint32 CreateTextureFromImage(const char* name, const KIV::uint8* data, KIV::uint32 size) override {
    textureName = name;
    textureSize = size;
    firstByte = data[0];
    return 7;
  }
  MenuSelectionData& GetMenuRiders() override { return riders; }
  ParcFermeData& GetParcFerme() override { return parcFerme; }

  MenuSelectionData riders;
  ParcFermeData parcFerme;
  std::vector<std::string> calls;
  IResources3dCallback* pending = nullptr;
  bool ready = true;
  const char* loadError = nullptr;
  bool idle = true;
  bool holds = false;
  int pictureSize = 0;
  std::string textureName;
  KIV::uint32 textureSize = 0;
  KIV::uint8 firstByte = 0;

 private:
  void Record(const char* call) { (m_pLog != nullptr ? *m_pLog : calls).push_back(call); }
  std::vector<std::string>* m_pLog = nullptr;
};

}  // namespace flowtest
