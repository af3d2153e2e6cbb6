/*
 * Keeps a process-wide map from the 64-bit hash of a type name to a function that makes a list
 * model of that type.
 */
#include "widgets/tables/ZTK_ListModel.h"

#include <map>

#include "kiv/core/Hash.h"

namespace ZTK_ListModelRegistry {

namespace {
// Built on first use, so Register may run from other files' static initialisers.
std::map<KIV::uint64, Creator>& ListModelCreators() {
  static std::map<KIV::uint64, Creator> s_creators;
  return s_creators;
}
}  // namespace

void Register(const char* typeName, Creator creator) {
  if (typeName == nullptr || typeName[0] == '\0' || creator == nullptr) return;
  ListModelCreators()[KIV::Hash64(typeName)] = creator;
}

ZTK_ListModel* Create(const char* typeName) {
  if (typeName == nullptr || typeName[0] == '\0') return nullptr;
  auto found = ListModelCreators().find(KIV::Hash64(typeName));
  return found != ListModelCreators().end() ? found->second() : nullptr;
}

}  // namespace ZTK_ListModelRegistry
