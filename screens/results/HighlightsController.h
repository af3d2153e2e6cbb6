#pragma once
// The race highlights page: each time the highlights module moves to a new highlight while the race
// shows it from an on-board camera (not the spline-attached one), "HighlightsDataView" names the
// rider of the highlight's bike ("PlayerName", the surname) and the page's behaviours are told to
// show the on-board overlay ("SendBehaviourAction" with "HL_ON_BOARD").
#include "screens/common/PageContract.h"

class CZL_BaseVehicle;
class IHighlightsModule;
class IParticipantsModule;

// What the page reads of the running race: its bikes and its camera.
class IHighlightsRace {
 public:
  virtual ~IHighlightsRace() = default;
  // The bike of that index in the race's vehicle list, or null (also without a race).
  virtual CZL_BaseVehicle* GetVehicle(int index) = 0;
  // The race's camera set has a pending leaf camera and it is not a spline-attached one.
  virtual bool IsOnBoardCameraPending() = 0;
};

class HighlightsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "HighlightsController"
  static constexpr const char* kDataView = "HighlightsDataView";

  explicit HighlightsController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;

  void SetRace(IHighlightsRace* race) { m_pRace = race; }
  // The running race's bikes and camera.
  static IHighlightsRace& GameRace();

 private:
  IHighlightsModule* m_pHighlights = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  IHighlightsRace* m_pRace = nullptr;
};
