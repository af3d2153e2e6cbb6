#pragma once
// Small readers of query results: one value as a number or a vector, and the raw value at a result.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// The single value of result as a 3-vector: true (and out set) when result holds exactly one value
// and its property is a 3-vector (XML type 14); otherwise false and out untouched.
bool QueryResultAsVector3(const KIV::MetadataQueryResult& result, KIV::GVector3& out);

// The single value of result as a float, converted by the XML type of the result's property: 32-bit
// integers and enumerations (0, 9), floats (1, 12, 16, 17), bools as 1 or 0 (2), 16-bit integers (4),
// unsigned bytes (5), and the Euclidean length of 3-vectors (14) and 2-vectors (18). Any other type,
// or a count other than one, gives false with out untouched.
bool QueryResultAsReal(const KIV::MetadataQueryResult& result, float& out);

// The first 32-bit word of the value at index; 0 when there is no such value.
KIV::uint32 QueryResultIntAt(const KIV::MetadataQueryResult& result, int index);
// Copies the identifier stored at the value at index into out; false (out untouched) when there is
// no such value.
bool CopyIdAt(const KIV::MetadataQueryResult& result, CObjectId& out, int index);

// Runs the metadata query text and appends every object it finds to out, in the order the query
// found them. With required given, results of any other class (that is not required or derived from
// it) are not taken for such objects: nothing is appended. The number appended (0 for a text that
// does not parse or finds nothing, or when out cannot grow).
int CollectMetadataQueryResults(const char* text, KIV::CGrowableArray<void*>& out,
                                const KIV::Metadata::Class* required = nullptr);

// The same into a list of typed pointers; required is the class of T.
template <class T>
int CollectMetadataQueryResults(const char* text, KIV::CGrowableArray<T*>& out, const KIV::Metadata::Class* required) {
  KIV::CGrowableArray<void*> found;
  CollectMetadataQueryResults(text, found, required);
  int added = 0;
  for (void* object : found) {
    if (!out.PushBack(static_cast<T*>(object))) break;
    ++added;
  }
  return added;
}
