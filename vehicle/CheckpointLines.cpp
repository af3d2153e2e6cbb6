/*
 * Turns the play manager's checkpoint distances into a single draw-line request for the graphics
 * manager. Distances are copied, measured from the other end of spline 0 and sorted; only then are
 * the graphics manager and terrain checked, so a false return leaves nothing requested.
 */
#include "vehicle/CheckpointLines.h"

#include <algorithm>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "kiv/render/RenderDevice.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {
constexpr int kMaxCheckpointLines = 30;
constexpr float kLineThickness = 1.0f;
constexpr float kLineLift = 0.05f;
constexpr unsigned kLineColour = 0x78C8C8C8u;
}  // namespace

bool CheckpointLinesAtRaceStart(CZL_BaseVehicleManager& manager) {
  const CZL_ChallengeSettings* challenge = manager.GetChallengeSettings();
  const CZL_PlayManager* play = CZL_PlayManager::Existing(manager);
  if (challenge == nullptr || !challenge->DrawSectors || play == nullptr) return false;
  float distances[kMaxCheckpointLines];
  const float* from = play->GetCheckpointDistances();
  // Checkpoints past the thirtieth are dropped, which keeps the copy inside the local array; a
  // null distance list counts as empty.
  const int count = from != nullptr ? std::min(static_cast<int>(play->GetCheckpointCount()), kMaxCheckpointLines) : 0;
  if (count < 1) return false;
  for (int i = 0; i < count; ++i) distances[i] = from[i];
  const CZL_SampledSpline* spline = play->GetSpline(0);
  const float length = spline != nullptr ? spline->Length : 0.0f;
  // On a spline 1000 long, distances 200 and 700 become 800 and 300. The flip reverses ascending
  // input, hence the sort, which yields 300 and 800.
  for (int i = 0; i < count; ++i) distances[i] = length - distances[i];
  std::sort(distances, distances + count);

  CZL_GraphicsManager* graphics = manager.GetGraphicsManager();
  CAbsRace* race = manager.GetRace();
  auto* terrain = race != nullptr ? static_cast<CollisionLib::Terrain*>(race->GetTerrain()) : nullptr;
  // The kind is tested before the cast, so other terrains end here without a request.
  if (graphics == nullptr || terrain == nullptr || terrain->GetKind() != CollisionLib::kAdjTerrainKind) return false;
  const auto* map = dynamic_cast<const CZL_AdjMap*>(terrain);
  if (map == nullptr) return false;
  graphics->CreateDrawLine(KIV::CRenderDevice::GetDefault(), kLineThickness, kLineLift, distances, count, kLineColour,
                           map, spline);
  return true;
}
