#pragma once
// Resource sets: which resource types may exist while a set is current, how many of each, with
// which creation priority and what happens to surplus instances. Read from a set file
// ("SetData" root) by property name with the XML metadata reader:
//
//   <SetData>
//     <ResourceSet Id="Menu" DenpendsOn="Common">
//       <Resource Type="Texture" Multiplicity="0..16" Priority="100" RemoveBehaviour="Cache"/>
//       <ResourceSet Id="MainMenu"/>            (inherits Menu's entries)
//     </ResourceSet>
//     <Operation From="Race" To="Race" Operator="union"/>
//   </SetData>
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace ResourceManagement {

inline constexpr KIV::uint32 kUnboundedCount = 0xFFFFFFFFu;

struct ResourceInSetMetadata {
  KIV::GString type;
  KIV::GString multiplicity;
  KIV::GUInt8 priority = 128;
  CObjectId removeBehaviour;
  static KIV::Metadata::Class* GetMetadata();
};

struct ResourceSetMetadata {
  CObjectId id;
  KIV::CGrowableArray<ResourceInSetMetadata> resources;
  KIV::GString dependsOn;
  KIV::CGrowableArray<ResourceSetMetadata> sets;
  static KIV::Metadata::Class* GetMetadata();
};

struct OperationMetadata {
  CObjectId from;
  CObjectId to;
  CObjectId op;
  static KIV::Metadata::Class* GetMetadata();
};

struct SetMetadata {
  KIV::CGrowableArray<ResourceSetMetadata> sets;
  KIV::CGrowableArray<OperationMetadata> operations;
  static KIV::Metadata::Class* GetMetadata();
};

// (min, max) of a "Multiplicity" text: "" is (1, 1), "3", "2..5", "1..*", "*"; malformed text, a
// number past 32 bits or min > max give (1, 1).
std::pair<KIV::uint32, KIV::uint32> ParseMultiplicity(const char* text);

struct SetEntry {
  CObjectId typeId;
  KIV::uint32 minCount = 0;
  KIV::uint32 maxCount = 0;  // kUnboundedCount: no limit
  KIV::uint8 priority = 128;
  CObjectId removeBehaviour;
};

enum class eMergeMode { Sum, Max };

struct ResourceSet {
  CObjectId id;
  std::vector<SetEntry> entries;
  std::vector<CObjectId> dependencies;

  SetEntry* FindEntry(const CObjectId& typeId);
  const SetEntry* FindEntry(const CObjectId& typeId) const;
  // (0, 0) when the set has no entry for the type.
  std::pair<KIV::uint32, KIV::uint32> GetCountLimits(const CObjectId& typeId) const;
  SetEntry& MergeEntry(const SetEntry& entry, eMergeMode mode);
};

// The sets by id, ascending (unsigned 64-bit order); ids unique.
class ResourceSetTable {
 public:
  // Replaces the table with the sets of the root record: nested sets inherit their parent's
  // entries, a later definition of an id replaces the earlier, then dependencies merge in id order.
  void Build(const SetMetadata& root);
  const ResourceSet* Find(const CObjectId& id) const;
  ResourceSet* Find(const CObjectId& id);
  int Count() const { return static_cast<int>(m_sets.size()); }
  const ResourceSet& At(int index) const { return m_sets[static_cast<size_t>(index)]; }
  void Clear() { m_sets.clear(); }

 private:
  void Insert(ResourceSet&& set);
  std::vector<ResourceSet> m_sets;
};

// A set operator: the third list made from A and B.
using SetOperatorFunction = void (*)(const std::vector<CObjectId>& a, const std::vector<CObjectId>& b,
                                     std::vector<CObjectId>& out);
struct SetOperator {
  CObjectId name;
  SetOperatorFunction function;  // null for the end marker
};
// "intersection", "union", "relative_complement", "symmetric_difference", then "__LAST__".
const SetOperator* GetSetOperators(int* count);
// The function of the named operator; "intersection" for any name that selects no function.
SetOperatorFunction FindSetOperator(const CObjectId& name);
// The operator of the first operation from currentSet to requestedId (intersection when none).
SetOperatorFunction ChooseSetOperator(const SetMetadata* root, const ResourceSet* currentSet,
                                      const CObjectId& requestedId);

}  // namespace ResourceManagement
