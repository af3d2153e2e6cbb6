#pragma once
// OL_PreRaceOptionsController: the summary of the online race about to start: category, track,
// rider and bike, simulation level, AI difficulty, weekend session and race length.
#include "flow/controllers/ViewController.h"

class OL_PreRaceOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OL_PreRaceOptionsController", parent ViewController
  static constexpr const char* kDataView = "PreRaceOptionContentDV";

  using ViewController::ViewController;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
};
