/*
 * Turns a behaviour's name or hex literal into a class identifier, and an identifier into a
 * behaviour. RegisterName fills a process-wide map that ClassIdOfName searches, both under one
 * mutex, while Create goes straight to BehaviourRegistry. A name must be registered before it is
 * looked up, or the answer is 0.
 */
#include "kiv/render/ParticleBehaviour.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "kiv/meta/Class.h"

namespace KIV {
namespace Particle {

namespace {
// Function-local statics are built on first call, so a registration made from another unit's
// static initialiser works in whatever order the units start.
std::mutex& BehaviourNamesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, uint32>& BehaviourNames() {
  static std::map<std::string, uint32> names;
  return names;
}
}  // namespace

BaseMetadata::~BaseMetadata() = default;

Metadata::Class* BaseMetadata::GetMetadata() {
  static Metadata::Class metadata(sizeof(BaseMetadata), nullptr, 0, "KIV::Particle::BaseMetadata", nullptr, 0, nullptr,
                                  nullptr, nullptr);
  return &metadata;
}

IBehaviour::~IBehaviour() = default;

IBehaviour* BehaviourFactory::Create(uint32 classId) { return BehaviourRegistry::Instance().Create(classId); }

uint32 BehaviourFactory::ClassIdOfName(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    const size_t digits = std::strlen(name + 2);
    // Eight hex digits fill a uint32; a longer literal gives 0 instead of being cut.
    if (digits == 0 || digits > 8) return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(name + 2, &end, 16);
    return end != nullptr && *end == '\0' ? static_cast<uint32>(value) : 0;
  }
  std::lock_guard<std::mutex> hold(BehaviourNamesLock());
  const auto found = BehaviourNames().find(name);
  return found != BehaviourNames().end() ? found->second : 0;
}

void BehaviourFactory::RegisterName(const char* name, uint32 classId) {
  // 0 cannot be registered, as ClassIdOfName returns it for unknown names.
  if (name == nullptr || name[0] == '\0' || classId == 0) return;
  std::lock_guard<std::mutex> hold(BehaviourNamesLock());
  BehaviourNames()[name] = classId;
}

}  // namespace Particle
}  // namespace KIV
