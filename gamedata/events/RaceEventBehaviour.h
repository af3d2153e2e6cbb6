#pragma once
// The strategy objects of the race sessions, linked from the root of the event tree down to the
// leaf: each container that has one contributes it, root-most first.
namespace GameData {

struct RaceEventData;

class RaceEventBehaviour {
 public:
  virtual ~RaceEventBehaviour() = default;
  // When the race event prepares its participants.
  virtual bool Prepare(RaceEventData& data) = 0;
  // After a simulated session.
  virtual bool AfterSimulation(RaceEventData& data) = 0;
  // When the race event resets its results.
  virtual bool ResetResults(RaceEventData& data) = 0;

  RaceEventBehaviour* m_pNext = nullptr;
  RaceEventBehaviour* m_pPrevious = nullptr;
};

// A session's own behaviour: nothing on prepare and after a simulation; the reset keeps the items
// marked "Static".
class DefaultRaceEventBehaviour : public RaceEventBehaviour {
 public:
  bool Prepare(RaceEventData&) override { return true; }
  bool AfterSimulation(RaceEventData&) override { return true; }
  bool ResetResults(RaceEventData& data) override;
};

// Each runs the operation on first and every behaviour after it, in chain order; the answer of the
// last call (false for an empty chain).
bool CallBehaviourPrepare(RaceEventBehaviour* first, RaceEventData& data);
bool CallBehaviourAfterSimulation(RaceEventBehaviour* first, RaceEventData& data);
// Every behaviour runs; the answers combined by logical and (true for an empty chain).
bool CallBehaviourResetResults(RaceEventBehaviour* first, RaceEventData& data);

}  // namespace GameData
