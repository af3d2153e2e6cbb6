/*
 * Sets up a running kit with one registered sample rider and its motions, and records what the
 * event manager forwards. The handler writes through plain pointers into two vectors that the
 * scene owns: notifications as texts, in the order they come, and events as small records. A test
 * makes instances with CreateInstance, plays motions on them, and then searches the log with Count
 * or reads the fired events directly.
 */
#pragma once
// The kit with the sample rider, instances of it and a handler that records what the event manager
// forwards, for the tests of motion instances and layers.
#include <memory>
#include <string>
#include <vector>

#include "SampleActors.h"
#include "SampleMotions.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKitSamples {

// Records notifications as "Name" texts and every fired event.
class RecordingHandler : public AnimKit::EventHandler {
 public:
  // The instance pointers are stored as they come and keep nothing alive, so they serve to tell
  // instances apart rather than to be followed later.
  struct Fired {
    float time;
    int32_t type;
    std::string parameter;
    AnimKit::MotionInstance* motionInstance;
    AnimKit::ActorInstance* actorInstance;
  };
  // Both vectors must outlive the handler, which holds no copy of them.
  explicit RecordingHandler(std::vector<std::string>* log, std::vector<Fired>* fired) : m_log(log), m_fired(fired) {}
  void OnEvent(const AnimKit::EventInfo& i) override {
    // The parameter's text is copied, so the record doesn't depend on the event's string. A null
    // parameter is recorded as empty text and can't be told from an empty one.
    m_fired->push_back(Fired{i.time, i.eventTypeId, i.parameter ? i.parameter->AsChar() : "", i.motionInstance, i.actorInstance});
  }
  void OnStartMotionInstance(AnimKit::MotionInstance*, AnimKit::PlayBackInfo*) override { m_log->push_back("Start"); }
  void OnStop(AnimKit::MotionInstance*) override { m_log->push_back("Stop"); }
  void OnLooped(AnimKit::MotionInstance*) override { m_log->push_back("Looped"); }
  void OnMaxLoopsReached(AnimKit::MotionInstance*) override { m_log->push_back("MaxLoops"); }
  void OnFrozenAtEnd(AnimKit::MotionInstance*) override { m_log->push_back("Frozen"); }
  void OnStartBlending(AnimKit::MotionInstance*) override { m_log->push_back("StartBlending"); }
  void OnStopBlending(AnimKit::MotionInstance*) override { m_log->push_back("StopBlending"); }
  void OnQueueMotionInstance(AnimKit::MotionInstance*, AnimKit::PlayBackInfo*) override { m_log->push_back("Queue"); }
  void OnDeleteMotionInstance(AnimKit::MotionInstance*) override { m_log->push_back("Delete"); }

 private:
  std::vector<std::string>* m_log;
  std::vector<Fired>* m_fired;
};

struct MotionScene {
  // Declared first: the handler the kit owns writes into them until the kit is down.
  std::vector<std::string> log;
  std::vector<RecordingHandler::Fired> fired;
  // Members are built before the constructor's body runs, so the kit is already up when the body
  // asks for its managers.
  KitScope kit;
  AnimKit::Actor* rider = nullptr;
  SampleRiderMotions motions;

  MotionScene() {
    rider = BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    // The motions are built from the rider, so its skeleton has to be complete by now.
    motions = BuildSampleRiderMotions(rider);
    AnimKit::GetEventManager()->AddEventHandler(new RecordingHandler(&log, &fired));
  }
  AnimKit::ActorInstance* CreateInstance() { return AnimKit::GetActorManager()->CreateInstance(rider, 25, true); }
  // Compares whole texts: Count("Start") leaves out "StartBlending".
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const std::string& s : log) {
      n += s == name ? 1 : 0;
    }
    return n;
  }
  // A negative index from the lookup would turn into a huge unsigned one, so pass only names that
  // the rider has.
  uint32_t Node(const char* name) const { return static_cast<uint32_t>(rider->FindNodeIndexByName(name)); }
};

}  // namespace AnimKitSamples
