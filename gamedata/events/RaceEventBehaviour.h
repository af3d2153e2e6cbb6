#pragma once
// The strategy objects of the race sessions, linked from the root of the event tree down to the
// leaf: each container that has one contributes it, root-most first.
namespace GameData {

class RaceEventBehaviour {
 public:
  virtual ~RaceEventBehaviour() = default;

  RaceEventBehaviour* m_pNext = nullptr;
  RaceEventBehaviour* m_pPrevious = nullptr;
};

}  // namespace GameData
