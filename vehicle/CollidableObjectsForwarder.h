#pragma once
// CollidableObjectsForwarder: where the replay's recordables of the track objects (dynamics,
// graphics and objects samples) and the race's reset reach the collidable objects of the race's
// physics simulation. The dynamics and graphics samples start with the cloths' torn states; the
// rest goes to the main world's collidable-object manager, which hands it to every processor.
// Without a simulation or a manager a call does nothing (and writes nothing).
namespace NET {
class BitStream;
}
class CollidableObjectManager;
class PhysicsSimulation;
namespace PhysicsAnimators {
class ClothManager;
}

class CollidableObjectsForwarder {
 public:
  explicit CollidableObjectsForwarder(PhysicsSimulation* simulation = nullptr) : m_simulation(simulation) {}
  void SetSimulation(PhysicsSimulation* simulation) { m_simulation = simulation; }
  PhysicsSimulation* GetSimulation() const { return m_simulation; }

  // The dynamics recordable: true when an object was written (or read).
  bool WriteDynamicsState(NET::BitStream& stream) const;
  bool ReadDynamicsState(NET::BitStream& stream) const;
  // The graphics recordable; the interpolation takes its "RewindEffect" setting.
  void WriteGraphicsState(NET::BitStream& stream) const;
  void ReadGraphicsState(NET::BitStream& stream) const;
  void InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag, int rewindEffect) const;
  // The objects recordable: with the flag set the sample is only kept, not restored.
  void WriteObjectsState(NET::BitStream& stream) const;
  void ReadObjectsState(NET::BitStream& stream, bool flag) const;
  // The objects recordable's clear (false: what the last samples left pending) and the race's
  // reset (true: every state).
  void ClearStates(bool all) const;

 private:
  CollidableObjectManager* Manager() const;
  PhysicsAnimators::ClothManager* Cloths() const;
  PhysicsSimulation* m_simulation;
};
