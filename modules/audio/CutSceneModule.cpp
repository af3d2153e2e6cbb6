/*
 * Turns a cut scene query into an event and fires it. PlayCutScene picks an action text from the
 * database, splits off an optional variant count, draws a variant and fires the node of the
 * resulting path. The module keeps that node, the last path and the random state between calls.
 */
#include "modules/audio/CutSceneModule.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "db/conditions/ConditionActions.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "kiv/core/SeedClock.h"

const ClassID CutSceneModule::s_ClassID("CutSceneModule", &ICutSceneModule::s_ClassID);

namespace {
const KIV::LogContext& CutSceneLog() {
  static const KIV::LogContext log("/GAME/MODULES/CUT_SCENE");
  return log;
}
}  // namespace

CutSceneModule::CutSceneModule() {
  m_iRandom = static_cast<int32_t>(KIV::SeedTimeMicroseconds());
}

CutSceneModule::~CutSceneModule() {
  // The registry may already be gone at shutdown; then there is nobody to give the node back to.
  if (m_pNode != nullptr) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pNode, nullptr);
  }
}

bool CutSceneModule::PlayCutScene(const CObjectId& query) {
  const DB::ConditionActionSet* set = DB::FindCutSceneQueryCondition(query);
  if (set == nullptr) return false;
  KIV::GVariant result;
  DB::SelectEventAction(set, result);
  if (result.GetType() != KIV::kVariantString) return false;
  const char* text = result.GetString().c_str();
  if (text == nullptr || text[0] == '\0') return false;

  std::string path(text);
  const size_t comma = path.find(',');
  if (comma != std::string::npos) {
    const std::string count = path.substr(comma + 1);
    path.resize(comma);
    // strtol sets errno on overflow but does not clear it on success, so an old error would spoil
    // a good count.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(count.c_str(), &end, 10);
    if (end != count.c_str() && errno == 0 && n > 0 && n <= 0x7FFFFFFF) {
      const int32_t drawn = Ran0Random::NextInt(m_iRandom);
      // The unsigned casts keep the remainder in 0 to n - 1 for a negative draw too. With
      // "intro,3" a draw of 7 gives "intro1", and -1 becomes 4294967295 and gives "intro0".
      path += std::to_string(static_cast<long>(static_cast<uint32_t>(drawn) % static_cast<uint32_t>(n)));
    } else {
      // A count that is no positive number draws nothing: the plain path is fired.
      CutSceneLog().Warning("cut scene \"%s\": \"%s\" is no count of variants", path.c_str(), count.c_str());
    }
  }
  if (path.empty()) return false;
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr || events->AssignNode(m_pNode, path.c_str()) == nullptr) return false;
  // Set before firing, so a handler run inside Fire already reads the new path; a failed call
  // keeps the old one.
  m_LastPath = path;
  m_pNode->Fire(nullptr, nullptr);
  CutSceneLog().Info("cut scene \"%s\"", path.c_str());
  return true;
}
