#pragma once
// The rest value of each button of an input assignment, so that raw control values can be read
// relative to it (controls that rest high, such as pedals, count downwards).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class InputAssignmentHelper {
 public:
  struct ButtonConfig {
    KIV::int32 m_iRestValue = 0;

    static KIV::Metadata::Class* GetMetadata();
  };

  // raw - rest for a rest value up to 100, rest - raw above it; the raw value for an index outside
  // the buttons.
  KIV::int32 GetRelativeValue(int button, KIV::int32 raw) const;

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ButtonConfig> m_aButtons;
};
