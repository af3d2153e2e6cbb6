/*
 * Steps bike copies ahead of their real bikes and hands the resulting states to a filler. Create
 * has to succeed before AddVehicle returns a usable index, and Predict works on that index with
 * the caller's buffer. A fill's progress lives in two places, the counters in the buffer and the
 * physical state in the copy, so a fill spanning several calls needs the same buffer and index
 * each time. The frame budget is shared by the calls to Predict and falls until SetFrameBudget
 * sets it anew.
 */
#include "online/sync/PredictionWorld.h"

#include <algorithm>
#include <cmath>

#include "challenges/PhysicsSimulation.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "os/PerformanceCounter.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& PredictionLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

// Room for a bike's full state.
constexpr KIV::uint32 kPredictionScratchBytes = 16384;

}  // namespace

// A step of 1/60 gives 10 and one of 1/30 gives 5. A step well above a sixth of a second would
// truncate to 0; the lower limit of 1 keeps two states from being recorded without a step between
// them.
void PredictionBuffer::SetTimeStep(float step) {
  // A hair over the quotient: 0.5 / (1 / 60 as a float) / 3 lies just below 10.
  m_Spacing = step > 0.0f ? static_cast<int>(kHorizon / step / 3.0f + 1e-3f) : 10;
  if (m_Spacing < 1) m_Spacing = 1;
}

PredictionWorld::PredictionWorld() : m_Clock([] { return static_cast<KIV::int64>(os::GetPerformanceTimeMicroseconds()); }) {}

PredictionWorld::~PredictionWorld() { Destroy(); }

bool PredictionWorld::Create(CollisionLib::Terrain* terrain, float timeStep, bool fullEvolve, bool inputPrediction) {
  Destroy();
  m_pTerrain = terrain;
  m_fTimeStep = timeStep > 0.0f ? timeStep : 1.0f / 60.0f;
  m_bFullEvolve = fullEvolve;
  m_bInputPrediction = inputPrediction;
  // The copies need no second, low-frequency world.
  Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance();
  // The factory is shared, so its former option is put back after the simulation is made, even
  // when that yields null.
  const bool option = factory != nullptr && factory->GetOption();
  if (factory != nullptr) factory->SetOption(false);
  m_pSimulation = MemNew<PhysicsSimulation>(kBodies);
  if (factory != nullptr) factory->SetOption(option);
  if (m_pSimulation == nullptr) {
    PredictionLog().Warning("the prediction world could not be made: remote riders get no predicted states");
    return false;
  }
  m_pSimulation->SetTimeStep(m_fTimeStep);
  if (terrain != nullptr) m_pSimulation->SetTrackRecord(terrain);
  return true;
}

void PredictionWorld::Destroy() {
  // The copies leave the simulation before it is deleted. The real bikes are not owned and are
  // left alone.
  for (Item* item : m_Items) {
    if (item->m_pCopy != nullptr) {
      PhysicsSimulation::ForgetVehicle(item->m_pCopy);
      item->m_pCopy->RemoveFromWorld();
      MemDelete(item->m_pCopy);
    }
    MemDelete(item);
  }
  m_Items.clear();
  if (m_pSimulation != nullptr) MemDelete(m_pSimulation);
  m_pSimulation = nullptr;
}

Physics::Vehicle* PredictionWorld::GetCopy(int index) const {
  return index >= 0 && index < GetVehicleCount() ? m_Items[static_cast<size_t>(index)]->m_pCopy : nullptr;
}

// The index is the position in m_Items and stays valid until Destroy, since single items are never
// removed. The real bike is held by pointer and must outlive the item.
int PredictionWorld::AddVehicle(CZL_PhysicsComponent* real, bool wet) {
  if (m_pSimulation == nullptr || real == nullptr || real->GetConfig() == nullptr) return -1;
  auto* item = MemNew<Item>();
  if (item == nullptr) return -1;
  CZL_PhysicsComponent* copy = MemNew<CZL_PhysicsComponent>(real->GetConfig()->PhysicsVehicleProperties, wet);
  if (copy == nullptr) {
    MemDelete(item);
    return -1;
  }
  copy->m_bWet = wet;
  // Marked remote: a fall of the copy must raise no race event (it would name the real rider).
  copy->m_uiFlags = static_cast<KIV::uint16>(real->m_uiFlags | CZL_PhysicsComponent::kFlagRemote);
  copy->SetConfig(real->GetConfig());
  copy->SetTerrain(m_pTerrain);
  copy->Reset();
  m_pSimulation->AddVehicle(copy);
  item->m_pReal = real;
  item->m_pCopy = copy;
  m_Items.push_back(item);
  return GetVehicleCount() - 1;
}

// Carries the state over through a scratch stream, which is rewound between writing and reading.
// The follower is reset last because it starts from the position the copy has just taken.
bool PredictionWorld::Resync(Item& item) {
  NET::BitStream scratch = NET::BitStream::BitStreamSized(kPredictionScratchBytes);
  if (!item.m_pReal->WriteFullSyncState(scratch)) return false;
  scratch.SetPosition(0);
  if (!item.m_pCopy->ReadFullSyncState(scratch)) {
    PredictionLog().Warning("a prediction copy did not take its bike's state: its rider sends nothing");
    return false;
  }
  item.m_pCopy->m_uiFlags = static_cast<KIV::uint16>(item.m_pReal->m_uiFlags | CZL_PhysicsComponent::kFlagRemote);
  item.m_pCopy->SetInput(item.m_pReal->m_sInput);
  if (m_pSpline != nullptr) item.m_Follower.Reset(m_pSpline, item.m_pCopy->m_reference.m_position);
  return true;
}

void PredictionWorld::ResyncAll() {
  for (Item* item : m_Items) Resync(*item);
}

int PredictionWorld::SteeringTowards(float headingX, float headingZ, float dirX, float dirZ, float maxSteer,
                                     float linearity) {
  const float scale = maxSteer * linearity;
  if (scale == 0.0f || !std::isfinite(scale)) return 0;
  const float headingLength = std::sqrt(headingX * headingX + headingZ * headingZ);
  const float dirLength = std::sqrt(dirX * dirX + dirZ * dirZ);
  if (headingLength <= 0.0f || dirLength <= 0.0f) return 0;
  const float cosine = std::clamp((headingX * dirX + headingZ * dirZ) / (headingLength * dirLength), -1.0f, 1.0f);
  float angle = std::acos(cosine);
  // The cross product gives the side. Heading (0, 1) and direction (1, 0) give -1, so the angle is
  // -pi/2; with a scale of pi the steering is -63.5, truncated to -63.
  if (headingX * dirZ - headingZ * dirX <= 0.0f) angle = -angle;
  const float steer = 127.0f * angle / scale;
  return static_cast<int>(std::clamp(steer, -127.0f, 127.0f));
}

void PredictionWorld::PredictSteering(Item& item, const PredictionBuffer& buffer) {
  CZL_PhysicsComponent& copy = *item.m_pCopy;
  const CIReference& body = copy.m_reference;
  if (body.m_linearVelocity.Length() <= 0.1f || item.m_Follower.GetSpline() == nullptr) return;
  const CZL_SplineInfo* ahead = nullptr;
  const CZL_SampledSpline* spline = nullptr;
  item.m_Follower.GetAdjacentCrossSpline(static_cast<float>(kSplineLookAhead), &ahead, &spline, nullptr);
  if (ahead == nullptr) return;
  KIV::GMatrix rotation;
  body.m_orientation.ToMatrix(rotation);
  const float headingX = rotation.m[2][0];
  const float headingZ = rotation.m[2][2];
  const float dirX = ahead->Point.x - body.m_position.x;
  const float dirZ = ahead->Point.z - body.m_position.z;
  const float linearity = copy.m_poProperties != nullptr ? copy.m_poProperties->maxSteeringWheelAngle : 0.0f;
  const int towards = SteeringTowards(headingX, headingZ, dirX, dirZ, copy.m_fMaxSteer, linearity);
  // The rider's own steering fades out over the first five steps: step 0 uses it alone, step 2
  // weighs it 0.6 against 0.4 for the spline, and from step 5 on only the spline counts.
  const float a = std::clamp(static_cast<float>(buffer.m_StepFrame - buffer.m_StartFrame) / 5.0f, 0.0f, 1.0f);
  copy.m_sInput.cSteer = static_cast<KIV::int8>((1.0f - a) * static_cast<float>(copy.m_sInput.cSteer) + a * static_cast<float>(towards));
}

void PredictionWorld::Predict(KIV::int64 callBudget, KIV::uint32 frame, PredictionBuffer& buffer, int index,
                              IPredictionFiller& filler) {
  if (m_FrameBudget <= 0 || index < 0 || index >= GetVehicleCount()) return;
  Item& item = *m_Items[static_cast<size_t>(index)];
  if (!item.m_pReal->IsInWorld() || item.m_pReal->IsRiderFallen()) return;
  if (buffer.IsFull() || buffer.IsEmpty()) {
    buffer.Restart(frame);
    if (!Resync(item)) {
      buffer.Clear();
      return;
    }
  }
  const KIV::int64 start = m_Clock();
  KIV::int64 elapsed = 0;
  bool stopped = false;
  while (!buffer.IsFull() && !stopped) {
    // After Restart no steps are left, so this loop is skipped and the first state is the start
    // frame itself. With start frame 100 and spacing 10 the states fall on 100, 110, 120 and 130.
    while (buffer.m_StepsLeft > 0 && !stopped) {
      // Setting the input anew each step makes PredictSteering blend from the rider's steering,
      // not from its own last result.
      item.m_pCopy->SetInput(item.m_pReal->m_sInput);
      if (m_bInputPrediction) PredictSteering(item, buffer);
      if (m_bFullEvolve) {
        m_pSimulation->Step();
      } else {
        m_pSimulation->StepVehicle(item.m_pCopy);
      }
      if (item.m_Follower.GetSpline() != nullptr) item.m_Follower.Update(item.m_pCopy->m_reference.m_position);
      --buffer.m_StepsLeft;
      ++buffer.m_StepFrame;
      elapsed = m_Clock() - start;
      // A call past its own budget still records a state whose last step is done. The frame budget
      // stops the loop regardless; a kept fill with no steps left then records that state at the
      // start of its next call.
      const bool finishing = buffer.m_StepsLeft == 0 || (buffer.m_Count == PredictionBuffer::kCapacity - 1 &&
                                                         buffer.m_StepsLeft < kFinishingSteps);
      if (elapsed >= m_FrameBudget || (elapsed >= callBudget && !finishing)) stopped = true;
    }
    if (stopped) break;
    filler.Fill(buffer, *item.m_pCopy);
    ++buffer.m_Count;
    buffer.m_StepsLeft = buffer.m_Spacing;
  }
  m_FrameBudget = std::max<KIV::int64>(0, m_FrameBudget - elapsed);
  // A fill with fewer than two states is dropped, and the next one starts from the real bike
  // again. A longer one is kept and resumed.
  if (stopped && buffer.m_Count < 2) buffer.Clear();
}
