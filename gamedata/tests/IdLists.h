/*
 * Turns names and growable arrays into plain vectors of ids, so that one equality check in a test
 * covers the length, the order and each element of a list.
 */
#pragma once
// Identifier lists of the game-data tests, compared as vectors.
#include <initializer_list>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace gamedatatest {

inline CObjectId Id(const char* name) { return CObjectId(name); }

inline std::vector<CObjectId> Ids(std::initializer_list<const char*> names) {
  std::vector<CObjectId> ids;
  for (const char* name : names) ids.push_back(CObjectId(name));
  return ids;
}

inline std::vector<CObjectId> ToVector(const KIV::CGrowableArray<CObjectId>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace gamedatatest
