#pragma once
// QueueOverprintBehaviour: the one line of the race's HUD boxes. Each configured race event ("AddEvent":
// scope, kind, event path, priority, same-priority limit, earliest time) that passes its kind's filter
// joins a queue ordered by priority (then arrival); one item at a time is shown by raising the UI event
// "UI/<scope>/<event path>" with the race event's parameters, and the next after the movie's
// "ANIM_ENDED". Nothing is queued while the race replays and nothing shown while it is paused.
#include <map>
#include <variant>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;
class CZL_BaseVehicle;

namespace Widgets {

const ClassID& QueueOverprintBehaviourClassId();

class QueueOverprintBehaviour : public TBehaviour<UIElement> {
 public:
  using Entry = DataView::StringArray<128>;
  using Text = KIV::TString<char>;
  using Params = std::variant<CAbsRace::VehicleEventParams, CAbsRace::CheckpointEventParams,
                              CAbsRace::VehiclePairEventParams, CAbsRace::EndLapEventParams>;
  // At most this many items wait; a full queue lets its oldest item of the lowest priority go.
  static constexpr int kMaxQueuedItems = 64;

  struct Item {
    CObjectId kind;
    Text showEvent;
    int priority = 0;
    int samePriorityLimit = 0;
    float earliestTime = 0.0f;
    Params params{CAbsRace::VehicleEventParams(-1, CObjectId())};
  };

  QueueOverprintBehaviour(const char* name, View* ownerView);
  ~QueueOverprintBehaviour() override;

  static const ClassID& StaticClassId() { return QueueOverprintBehaviourClassId(); }
  const ClassID& GetClassID() const override { return QueueOverprintBehaviourClassId(); }
  // "ANIM_ENDED" lets the next item show; "Reset" empties the queue and the clock.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void AddEvent(const Entry& entry);
  void SetTargetIndex(int index);
  int GetTargetIndex() { return m_targetIndex; }

  const std::vector<Item>& GetQueue() const { return m_queue; }
  bool IsShowing() const { return m_showing; }
  float GetClock() const { return m_clock; }
  float GetClockLimit() const { return m_clockLimit; }
  int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }

  DataView::UIProperty<int> targetIndex{"TargetIndex", -1};

 private:
  struct Template;
  void OnCheckpoint(CAbsRace::CheckpointEventParams& params, EventRegistry::EventNode* node);
  void OnOvertake(CAbsRace::VehiclePairEventParams& params, EventRegistry::EventNode* node);
  void OnEndLap(CAbsRace::EndLapEventParams& params, EventRegistry::EventNode* node);
  void OnVehicle(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node);
  // The template of the firing node when the common conditions hold.
  const Template* Accepting(EventRegistry::EventNode* node);
  void Enqueue(const Template& source, const Params& params);
  void Show(Item& item);
  void ReleaseNodes();

  int m_targetIndex = -1;
  CZL_BaseVehicle* m_player = nullptr;
  std::map<KIV::uint64, Template*> m_templates;
  std::vector<Item> m_queue;
  bool m_showing = false;
  float m_clock = 0.0f;
  float m_clockLimit = 0.0f;
  EventRegistry::EventNode* m_nodes[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace Widgets
