/*
 * Keeps timing items in a map keyed by object id, with metadata for both the item and the whole
 * record.
 */
#pragma once
// MetaProfiler: a reflected record of named timings.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}  // namespace Metadata
}  // namespace KIV

struct MetaProfiler {
  struct ProfileItem {
    CObjectId Name;
    KIV::int32 Time = 0;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct IdLess {
    // Orders by the 64-bit value, so ids with equal values are one key.
    bool operator()(const CObjectId& a, const CObjectId& b) const { return a.ToUInt64() < b.ToUInt64(); }
  };
  using ItemMap = KIV::MapArray<CObjectId, ProfileItem, IdLess>;
  ItemMap Items;
  static KIV::Metadata::Class* GetMetadata();
};
