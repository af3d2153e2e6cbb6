#pragma once
// The configuration an event container points to: whether the event is raced or simulated.
#include "genericlib/ClassID.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class EventConfig {
 public:
  virtual const ClassID& GetClassID() const;
  virtual ~EventConfig() = default;

  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }
  static KIV::Metadata::Class* GetMetadata();

  bool EventSimulationRequired = false;
};

}  // namespace GameData
