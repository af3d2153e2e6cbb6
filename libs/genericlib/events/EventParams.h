#pragma once
// The parameter records of the base library's events. Each is a plain record reflected under its own
// name; handlers read them through the class declared on the node (filters: "Value>2.5", "Id=Race").
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct RealEventParams {
  float Value = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct VectorEventParams {
  KIV::GVector3 Value;

  static KIV::Metadata::Class* GetMetadata();
};

// The text comes first: handlers that take a text read it from the start of the record.
struct StringEventParams {
  const char* String = nullptr;

  static KIV::Metadata::Class* GetMetadata();
};

struct IdEventParams {
  CObjectId Id;

  static KIV::Metadata::Class* GetMetadata();
};
