#pragma once
// The parc ferme after a race: ParcFermeController starts the podium cut-scene that the page's view
// parameter "CutSceneContext" names and keeps a copy of the quick race's results; the panel that
// follows, ParcFermeResultController, shows local player 0's rider (flag, maker's logo, name,
// number) and his row and points in the weekend's standings ("ParcFermeResultDV").
#include "flow/controllers/ViewController.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/CObjectId.h"

class ICutSceneModule;
class IResources3dModule;
class IResultsModule;

class ParcFermeController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ParcFermeController"
  static constexpr const char* kContextParam = "CutSceneContext";
  static constexpr int kResultItems = 32;

  explicit ParcFermeController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  const CObjectId& GetCutSceneContext() const { return m_CutSceneContext; }
  const GameData::EventResult& GetRaceResult() const { return m_RaceResult; }

 private:
  IResultsModule* m_pResults = nullptr;
  ICutSceneModule* m_pCutScene = nullptr;
  IResources3dModule* m_pResources3d = nullptr;
  CObjectId m_CutSceneContext{""};
  GameData::EventResult m_RaceResult;
};

class ParcFermeResultController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ParcFermeResultController"
  static constexpr const char* kDataView = "ParcFermeResultDV";
  static constexpr int kWeekendItems = 32;

  explicit ParcFermeResultController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
};
