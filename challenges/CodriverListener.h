#pragma once
// The listeners of a vehicle's co-driver component: each notification names its kind (damage, pace
// notes, split time, race) and the listener dispatches on it.
class CodriverNotification;

class CodriverListener {
 public:
  virtual ~CodriverListener() = default;
  virtual void OnNotification(const CodriverNotification& notification) = 0;
};
