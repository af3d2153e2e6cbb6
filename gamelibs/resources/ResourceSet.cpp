/*
 * Turns the nested set elements of a set file into a flat table of resource sets, and picks the
 * operation that compares two lists of ids. Build converts each element with BuildSet, lets nested
 * sets take over their parent's entries, and then merges into each set the entries of those it
 * depends on. The table stays sorted by id because Insert and Find use binary search.
 * ChooseSetOperator looks for an operation declared from the current set to the requested one.
 */
#include "gamelibs/resources/ResourceSet.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace ResourceManagement {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define SET_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* ResourceInSetMetadata::GetMetadata() {
  return DescribeClass<ResourceInSetMetadata, 4>({"Resource"}, [](ClassProperties& p) {
    p.Add<GString>("Type", SET_MEMBER(ResourceInSetMetadata, type));
    p.Add<GString>("Multiplicity", SET_MEMBER(ResourceInSetMetadata, multiplicity));
    p.Add<GUInt8>("Priority", SET_MEMBER(ResourceInSetMetadata, priority));
    p.Add<CObjectId>("RemoveBehaviour", SET_MEMBER(ResourceInSetMetadata, removeBehaviour), false);
  });
}

KIV::Metadata::Class* ResourceSetMetadata::GetMetadata() {
  return DescribeClass<ResourceSetMetadata, 4>({"ResourceSet"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", SET_MEMBER(ResourceSetMetadata, id));
    p.AddArray<ResourceInSetMetadata>("Resource", SET_MEMBER(ResourceSetMetadata, resources), false);
    p.Add<GString>("DenpendsOn", SET_MEMBER(ResourceSetMetadata, dependsOn));
    p.AddArray<ResourceSetMetadata>("ResourceSet", SET_MEMBER(ResourceSetMetadata, sets), false);
  });
}

KIV::Metadata::Class* OperationMetadata::GetMetadata() {
  return DescribeClass<OperationMetadata, 3>({"Operation"}, [](ClassProperties& p) {
    p.Add<CObjectId>("From", SET_MEMBER(OperationMetadata, from));
    p.Add<CObjectId>("To", SET_MEMBER(OperationMetadata, to));
    p.Add<CObjectId>("Operator", SET_MEMBER(OperationMetadata, op));
  });
}

KIV::Metadata::Class* SetMetadata::GetMetadata() {
  return DescribeClass<SetMetadata, 2>({"SetData"}, [](ClassProperties& p) {
    p.AddArray<ResourceSetMetadata>("ResourceSet", SET_MEMBER(SetMetadata, sets));
    p.AddArray<OperationMetadata>("Operation", SET_MEMBER(SetMetadata, operations));
  });
}

#pragma GCC diagnostic pop

// Start-up objects: the set-file classes exist before anything reads a set file.
extern const KIV::Metadata::Class* const g_forcedSetClasses[];
const KIV::Metadata::Class* const g_forcedSetClasses[] = {
    ResourceInSetMetadata::GetMetadata(), ResourceSetMetadata::GetMetadata(), OperationMetadata::GetMetadata(),
    SetMetadata::GetMetadata()};

// Reads "3" as (3, 3), "2..4" as (2, 4), "2..*" as 2 to unbounded and "*" as 0 to unbounded. Null,
// empty or malformed text gives (1, 1).
std::pair<KIV::uint32, KIV::uint32> ParseMultiplicity(const char* text) {
  const std::pair<KIV::uint32, KIV::uint32> kMalformed(1, 1);
  if (text == nullptr || text[0] == '\0') return kMalformed;
  if (text[0] == '*' && text[1] == '\0') return {0, kUnboundedCount};
  // In 64 bits one more digit cannot overflow before the range check, since the value fitted 32
  // bits after the previous digit.
  KIV::uint64 min = 0;
  KIV::uint64 max = 0;
  bool range = false;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      KIV::uint64& value = range ? max : min;
      value = value * 10 + static_cast<KIV::uint64>(c - '0');
      // A number that does not fit 32 bits is malformed, not wrapped.
      if (value > 0xFFFFFFFFull) return kMalformed;
    } else if (c == '.') {
      // The dots must follow a number and may occur once. p[1] is at worst the terminator, and the
      // extra step below skips the second dot.
      if (p == text || range || p[1] != '.') return kMalformed;
      range = true;
      ++p;
    } else if (c == '*') {
      if (!range) return kMalformed;
      max = kUnboundedCount;
      break;
    } else {
      return kMalformed;
    }
  }
  // A single number is both limits. With nothing after the dots max stays 0, so "2.." fails the
  // next check and gives (1, 1).
  if (!range) max = min;
  if (min > max) return kMalformed;
  return {static_cast<KIV::uint32>(min), static_cast<KIV::uint32>(max)};
}

SetEntry* ResourceSet::FindEntry(const CObjectId& typeId) {
  for (SetEntry& entry : entries) {
    if (entry.typeId == typeId) return &entry;
  }
  return nullptr;
}

const SetEntry* ResourceSet::FindEntry(const CObjectId& typeId) const {
  return const_cast<ResourceSet*>(this)->FindEntry(typeId);
}

std::pair<KIV::uint32, KIV::uint32> ResourceSet::GetCountLimits(const CObjectId& typeId) const {
  const SetEntry* entry = FindEntry(typeId);
  if (entry == nullptr) return {0, 0};
  return {entry->minCount, entry->maxCount};
}

// Keeps one entry per type. Joining 1..2 with 2..3 gives 3..5 in Sum mode and 2..3 otherwise.
// Priority and remove behaviour stay those of the entry that was there first. The returned
// reference lasts only until entries grows.
SetEntry& ResourceSet::MergeEntry(const SetEntry& entry, eMergeMode mode) {
  SetEntry* existing = FindEntry(entry.typeId);
  if (existing == nullptr) {
    entries.push_back(entry);
    return entries.back();
  }
  if (mode == eMergeMode::Sum) {
    existing->minCount += entry.minCount;
    if (existing->maxCount == kUnboundedCount || entry.maxCount == kUnboundedCount) {
      existing->maxCount = kUnboundedCount;
    } else {
      const KIV::uint64 sum = static_cast<KIV::uint64>(existing->maxCount) + entry.maxCount;
      existing->maxCount = sum >= kUnboundedCount ? kUnboundedCount : static_cast<KIV::uint32>(sum);
      if (existing->maxCount == 0) existing->maxCount = existing->minCount;
    }
  } else {
    existing->minCount = std::max(existing->minCount, entry.minCount);
    existing->maxCount = std::max(existing->maxCount, entry.maxCount);
    if (existing->maxCount == 0) existing->maxCount = existing->minCount;
  }
  return *existing;
}

namespace {

// The order of the table: the binary searches in Insert and Find work only while the stored sets
// follow it.
bool IdLess(const CObjectId& a, const CObjectId& b) { return a.ToUInt64() < b.ToUInt64(); }

// Counts multiplied; an unbounded factor or a product past 32 bits is unbounded.
KIV::uint32 MultiplyMax(KIV::uint32 max, KIV::uint32 factor) {
  if (max == kUnboundedCount || factor == kUnboundedCount) return kUnboundedCount;
  const KIV::uint64 product = static_cast<KIV::uint64>(max) * factor;
  return product >= kUnboundedCount ? kUnboundedCount : static_cast<KIV::uint32>(product);
}

// A minimum of 0 stays 0 whatever the factor, while MultiplyMax lets an unbounded factor win even
// over 0.
KIV::uint32 MultiplyMin(KIV::uint32 min, KIV::uint32 factor) {
  const KIV::uint64 product = static_cast<KIV::uint64>(min) * factor;
  return product >= kUnboundedCount ? kUnboundedCount : static_cast<KIV::uint32>(product);
}

// Trims blanks around each part and drops empty parts: "Bike, ,Rider" gives "Bike" and "Rider".
// The terminator acts as a last separator, so the final part is stored before the loop ends. text
// must not be null.
std::vector<std::string> Split(const char* text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (const char* p = text; ; ++p) {
    if (*p == separator || *p == '\0') {
      const size_t first = current.find_first_not_of(" \t\r\n");
      const size_t last = current.find_last_not_of(" \t\r\n");
      if (first != std::string::npos) parts.push_back(current.substr(first, last - first + 1));
      current.clear();
      if (*p == '\0') break;
    } else {
      current += *p;
    }
  }
  return parts;
}

ResourceSet BuildSet(const ResourceSetMetadata& element) {
  ResourceSet set;
  set.id = element.id;
  for (const std::string& part : Split(element.dependsOn.c_str(), ',')) set.dependencies.push_back(CObjectId(part.c_str()));
  for (const ResourceInSetMetadata& resource : element.resources) {
    if (resource.type.IsEmpty()) continue;
    const std::vector<std::string> names = Split(resource.type.c_str(), '@');
    if (names.empty()) continue;
    SetEntry entry;
    entry.typeId = CObjectId(names[0].c_str());
    std::pair<KIV::uint32, KIV::uint32> counts = ParseMultiplicity(resource.multiplicity.c_str());
    // The names after the first are parents, found only if listed earlier in this set, and their
    // limits multiply. With Bike at 1..4, "Wheel@Bike" at 2 becomes 2..8. The first parent not
    // found ends the chain and keeps the product so far.
    for (size_t i = 1; i < names.size(); ++i) {
      const SetEntry* parent = set.FindEntry(CObjectId(names[i].c_str()));
      if (parent == nullptr) break;
      counts.second = MultiplyMax(counts.second, parent->maxCount);
      counts.first = MultiplyMin(counts.first, parent->minCount);
    }
    entry.minCount = counts.first;
    entry.maxCount = counts.second != 0 ? counts.second : counts.first;
    entry.priority = resource.priority;
    entry.removeBehaviour = resource.removeBehaviour;
    set.MergeEntry(entry, eMergeMode::Sum);
  }
  return set;
}

}  // namespace

// A set with the same id is replaced, so ids stay unique and the last one inserted wins. Inserting
// can move other sets, so pointers from Find must not be kept across it.
void ResourceSetTable::Insert(ResourceSet&& set) {
  auto it = std::lower_bound(m_sets.begin(), m_sets.end(), set.id,
                             [](const ResourceSet& s, const CObjectId& id) { return IdLess(s.id, id); });
  if (it != m_sets.end() && it->id == set.id) {
    *it = std::move(set);
  } else {
    m_sets.insert(it, std::move(set));
  }
}

const ResourceSet* ResourceSetTable::Find(const CObjectId& id) const {
  auto it = std::lower_bound(m_sets.begin(), m_sets.end(), id,
                             [](const ResourceSet& s, const CObjectId& key) { return IdLess(s.id, key); });
  return it != m_sets.end() && it->id == id ? &*it : nullptr;
}

ResourceSet* ResourceSetTable::Find(const CObjectId& id) {
  return const_cast<ResourceSet*>(static_cast<const ResourceSetTable*>(this)->Find(id));
}

void ResourceSetTable::Build(const SetMetadata& root) {
  m_sets.clear();
  for (const ResourceSetMetadata& top : root.sets) {
    Insert(BuildSet(top));
    // The stack points into root, which does not change here, and not into m_sets, where an Insert
    // may move the sets.
    std::vector<const ResourceSetMetadata*> stack{&top};
    while (!stack.empty()) {
      const ResourceSetMetadata* parent = stack.back();
      stack.pop_back();
      for (const ResourceSetMetadata& nested : parent->sets) {
        ResourceSet child = BuildSet(nested);
        // The parent entered the table before it was pushed on the stack, so its entries already
        // include what it inherited itself, and grandchildren receive them too.
        if (const ResourceSet* parentSet = Find(parent->id)) {
          for (const SetEntry& inherited : parentSet->entries) {
            if (SetEntry* own = child.FindEntry(inherited.typeId)) {
              // The own entry keeps its priority and takes the larger of each limit: own 1..1 with
              // inherited 0..4 gives 1..4.
              own->minCount = std::max(own->minCount, inherited.minCount);
              own->maxCount = std::max(own->maxCount, inherited.maxCount);
              if (own->maxCount == 0) own->maxCount = own->minCount;
            } else {
              child.entries.push_back(inherited);
            }
          }
        }
        Insert(std::move(child));
        stack.push_back(&nested);
      }
    }
  }
  // Sets are visited in ascending id order. A dependency visited earlier passes on what it merged
  // itself, one visited later its entries from before its own merge. Unknown ids and the set's own
  // id are skipped.
  for (ResourceSet& set : m_sets) {
    for (const CObjectId& dependency : set.dependencies) {
      const ResourceSet* other = Find(dependency);
      if (other == nullptr || other == &set) continue;
      const std::vector<SetEntry> entries = other->entries;  // as it stands now
      for (const SetEntry& entry : entries) set.MergeEntry(entry, eMergeMode::Max);
    }
  }
}

namespace {

bool Contains(const std::vector<CObjectId>& list, const CObjectId& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Like the other operators it appends to out without clearing it. For a = {1, 2} and b = {2, 3} it
// adds 2, and results follow the order of a.
void Intersection(const std::vector<CObjectId>& a, const std::vector<CObjectId>& b, std::vector<CObjectId>& out) {
  for (const CObjectId& x : a) {
    for (const CObjectId& y : b) {
      if (x == y) out.push_back(y);
    }
  }
}

void Union(const std::vector<CObjectId>& a, const std::vector<CObjectId>& b, std::vector<CObjectId>& out) {
  out.insert(out.end(), a.begin(), a.end());
  for (const CObjectId& y : b) {
    if (!Contains(a, y)) out.push_back(y);
  }
}

void RelativeComplement(const std::vector<CObjectId>& a, const std::vector<CObjectId>& b, std::vector<CObjectId>& out) {
  for (const CObjectId& x : a) {
    if (!Contains(b, x)) out.push_back(x);
  }
}

// Relies on RelativeComplement appending: {1, 2} and {2, 3} give 1 from the first call and 3 from
// the second.
void SymmetricDifference(const std::vector<CObjectId>& a, const std::vector<CObjectId>& b,
                         std::vector<CObjectId>& out) {
  RelativeComplement(a, b, out);
  RelativeComplement(b, a, out);
}

const SetOperator g_setOperators[] = {
    {CObjectId("intersection"), &Intersection},
    {CObjectId("union"), &Union},
    {CObjectId("relative_complement"), &RelativeComplement},
    {CObjectId("symmetric_difference"), &SymmetricDifference},
    {CObjectId("__LAST__"), nullptr},
};

}  // namespace

// The count includes the closing "__LAST__" entry, so it is 5 and a caller walking the table meets
// one null function.
const SetOperator* GetSetOperators(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(g_setOperators) / sizeof(g_setOperators[0]));
  return g_setOperators;
}

// An unknown name and the closing entry both give Intersection, so the result is never null.
SetOperatorFunction FindSetOperator(const CObjectId& name) {
  for (const SetOperator& op : g_setOperators) {
    if (op.name == name) return op.function != nullptr ? op.function : &Intersection;
  }
  return &Intersection;
}

// The match has a direction: an operation from one set to another does not serve the way back. The
// first match in declared order wins, and without a root, a current set or a match the answer is
// Intersection.
SetOperatorFunction ChooseSetOperator(const SetMetadata* root, const ResourceSet* currentSet,
                                      const CObjectId& requestedId) {
  if (root == nullptr || currentSet == nullptr) return &Intersection;
  for (const OperationMetadata& operation : root->operations) {
    if (operation.from == currentSet->id && operation.to == requestedId) return FindSetOperator(operation.op);
  }
  return &Intersection;
}

}  // namespace ResourceManagement
