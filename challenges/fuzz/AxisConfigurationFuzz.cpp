// libFuzzer target of the steering-wheel axis configuration: any bytes, taken as XML text or as a
// binary image, are read as the axis ranges, which then shape a filter from extreme options. Nothing
// may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "challenges/InputFilterConfigurator.h"
#include "db/fuzz/DbFuzzDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlDoc* doc = DbFuzzDocument(data, size);
  if (doc == nullptr) return 0;
  InputFilterConfigurator configurator;
  configurator.ReadRanges(doc->GetRoot());
  CZL_XmlMng::GetInstance()->Close(doc);
  InputFilter::Properties filter;
  for (float option : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
    configurator.SetAcceleratorDeadZone(option);
    configurator.SetAcceleratorSensitivity(option);
    configurator.SetBrakeSensitivity(option);
    configurator.SetSteerLinearity(option);
    configurator.Apply(filter.AxesProperties);
  }
  return 0;
}
