#pragma once
// MotionFeedbackComponent: the component that drives a motion seat from the vehicle. A race vehicle
// asks its component configuration for one by this type identifier and keeps what it gets.
#include "genericlib/CObjectId.h"

class MotionFeedbackComponent {
 public:
  static const CObjectId& GetStaticClassID() {
    static const CObjectId s_id("MotionFeedbackComponent");
    return s_id;
  }
};
