#pragma once
// CThreadWorldData: the game world's double-buffered block exchanged between the main thread and the
// renderer at the engine's synchronisation point: the vehicle view records, the race's view point
// and the render device's engine-held pointer, which the world suspends while the block lives.
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CCamera;
class CRenderDevice;
}  // namespace KIV

class CThreadWorldData : public KIV::ThreadSync {
 public:
  static constexpr KIV::int32 kKind = 2;

  struct VehicleViewRecord {
    KIV::CCamera* camera = nullptr;
    float capturePoint[3] = {0.0f, 0.0f, 0.0f};
    KIV::uint8 renderData[80] = {};
  };
  struct ViewPoint {
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float lookAt[3] = {0.0f, 0.0f, 0.0f};
    bool set = false;
  };

  explicit CThreadWorldData(KIV::CRenderDevice* device);
  // Gives the render device its engine-held pointer back when it was suspended.
  ~CThreadWorldData() override;

  // First callback: the game-side view point is cleared for the frame; the third suspends the
  // device's pointer at the first synchronisation.
  void RunPhaseOne() override;
  void RunPhaseTwo() override {}
  bool Synchronize() override;

  // Record n (0 or 1) of buffer b (0 or 1) is the (b + 2n)-th.
  VehicleViewRecord& GetVehicleView(int buffer, int n) { return m_views[(buffer & 1) + 2 * (n & 1)]; }
  KIV::uint32& GetRecordCount(int buffer) { return m_recordCount[buffer & 1]; }
  ViewPoint& GetViewPoint(int buffer) { return m_viewPoints[buffer & 1]; }
  KIV::uint32 GameIndex() const { return GetBufferIndex(0) & 1; }
  KIV::uint32 RenderIndex() const { return GetBufferIndex(1) & 1; }
  bool IsDetached() const { return m_bDetached; }

 private:
  VehicleViewRecord m_views[4];
  KIV::uint32 m_recordCount[2] = {0, 0};
  KIV::uint32 m_uiValue = 0;
  KIV::CRenderDevice* m_pDevice;
  bool m_bDetached = false;
  void* m_pSavedPointer = nullptr;
  ViewPoint m_viewPoints[2];
};
