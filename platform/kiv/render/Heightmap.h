#pragma once
// The engine's terrain height-map facilities, headless: the manager that renders the height map
// around the camera and the deformator that records the ruts objects leave. Only their state and the
// calls made to them are kept (each call on the device's call log), so that the passes can be watched.
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class CCamera;
class CObject3d;
class CRenderDevice;
class ITexture;

// What the height-map manager asks about an object's deformation texture.
class KIV_API HMapDeformDataProvider {
 public:
  virtual ~HMapDeformDataProvider() = default;
  // False when the object has no deformation tile.
  virtual bool GetData(CObject3d* object, ITexture** texture, int* channel, float* uvScaleOffset) = 0;
};

// One point of a rut stroke: where (x, z), how wide and deep, how strongly, the brush's shape and
// whether it deforms at all.
struct KIV_API BrushPoint {
  float position[2] = {0.0f, 0.0f};
  float width = 1.0f;
  float depth = 1.0f;
  float strength = 0.0f;
  float shape[4] = {4.0f, 0.75f, 0.25f, 0.0f};
  bool deform = true;
};

// A brush draws strokes into the deformation tiles: each point added while it is on the ground
// continues the stroke, raising it ends the stroke. Headless: the points are counted, the latest
// ones kept for inspection.
class KIV_API Brush {
 public:
  static constexpr int kKeptPoints = 64;

  // The position of the last point (x, z); (0, 0) before the first.
  const float* GetPosition() const { return m_position; }
  bool IsOnGround() const { return m_bOnGround; }
  // The brush comes down (a stroke starts) or goes on along its stroke.
  void AddPoint(const BrushPoint& point);
  // The stroke ends; nothing when the brush is up already.
  void RaiseFromGround();

  int GetPointCount() const { return m_points; }
  int GetStrokeCount() const { return m_strokes; }
  int GetRaiseCount() const { return m_raises; }
  // The latest points, oldest first (at most kKeptPoints).
  std::vector<BrushPoint> GetKeptPoints() const;
  const BrushPoint& GetLastPoint() const { return m_last; }

 private:
  float m_position[2] = {0.0f, 0.0f};
  bool m_bOnGround = false;
  int m_points = 0;
  int m_strokes = 0;
  int m_raises = 0;
  BrushPoint m_last;
  BrushPoint m_kept[kKeptPoints];
};

class KIV_API HeightmapDeformator {
 public:
  HeightmapDeformator();
  ~HeightmapDeformator();
  HeightmapDeformator(const HeightmapDeformator&) = delete;
  HeightmapDeformator& operator=(const HeightmapDeformator&) = delete;

  bool IsInitialized() const { return m_initialized; }
  bool Initialize();
  void ExecuteAddObject(CObject3d* object);
  void ExecuteAddObjects(const std::vector<CObject3d*>& objects);
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  void UpdateTileRenderTargets(CRenderDevice* device);
  int GetTileUpdates() const { return m_tileUpdates; }
  void ResetDeformations(CRenderDevice* device);
  int GetResets() const { return m_resets; }
  // No tile texture here: false, the outputs emptied.
  bool GetDeformationTextureData(CObject3d* object, ITexture** texture, int* channel, float* uvScaleOffset) const;
  // A new brush, up, owned by the deformator (it lives as long as the deformator).
  Brush* CreateBrush();
  int GetBrushCount() const { return static_cast<int>(m_brushes.size()); }
  Brush* GetBrush(int index) const {
    return index >= 0 && index < GetBrushCount() ? m_brushes[static_cast<size_t>(index)].get() : nullptr;
  }

  // Answers the manager from the deformator.
  class KIV_API DataProvider : public HMapDeformDataProvider {
   public:
    explicit DataProvider(const HeightmapDeformator* deformator) : m_deformator(deformator) {}
    bool GetData(CObject3d* object, ITexture** texture, int* channel, float* uvScaleOffset) override;

   private:
    const HeightmapDeformator* m_deformator;
  };

 private:
  bool m_initialized = false;
  std::vector<CObject3d*> m_objects;  // not counted: the pass holds them
  int m_tileUpdates = 0;
  int m_resets = 0;
  std::vector<std::unique_ptr<Brush>> m_brushes;
};

class KIV_API HeightmapManager {
 public:
  bool IsInitialized() const { return m_initialized; }
  // False without a device or a height-map target, or with a cell size that is not above 0.
  bool Initialize(CRenderDevice* device, ITexture* heightMap, ITexture* workBuffer, float cellX, float cellZ,
                  float originX, float originZ, const float startAndRange[2]);
  void SetHeightMapNormalStrength(float strength) { m_normalStrength = strength; }
  float GetHeightMapNormalStrength() const { return m_normalStrength; }
  void SetHeightMapDeformRange(float range) { m_deformRange = range; }
  float GetHeightMapDeformRange() const { return m_deformRange; }
  void SetHeightMapDeformFadingStartAndRangeClipSpace(float start, float range) {
    m_fading[0] = start;
    m_fading[1] = range;
  }
  const float* GetHeightMapDeformFading() const { return m_fading; }
  void SetHeightMapFixedStartAndRange(const float startAndRange[2]) {
    m_startAndRange[0] = startAndRange[0];
    m_startAndRange[1] = startAndRange[1];
  }
  void SetMaxShiftRatioFromCameraPos(float ratio) { m_maxShift = ratio; }
  float GetMaxShiftRatioFromCameraPos() const { return m_maxShift; }
  void EnableAdaptiveHeightMapRange(bool on) { m_adaptive = on; }
  bool IsAdaptiveHeightMapRange() const { return m_adaptive; }
  // The height map's side in cells, around the camera snapped to the cell grid and moved ahead by the
  // shift ratio of half the side; zero without camera or before Initialize.
  void ComputeHeightMapWorldRect(CCamera* camera, float out[4]) const;
  // The first pass walks the objects through the provider; false before Initialize or without camera.
  bool GeneratePass1Only(CRenderDevice* device, CCamera* camera, HMapDeformDataProvider* provider,
                         const std::vector<CObject3d*>& objects);
  void GeneratePass2Only(CRenderDevice* device);
  int GetGenerations() const { return m_generations; }
  ITexture* GetHeightMap() const { return m_heightMap; }
  const float* GetHeightMapRectWorldSpace() const { return m_rect; }
  const float* GetHeightMapStartAndRange() const { return m_startAndRange; }
  const float* GetCellSize() const { return m_cell; }

 private:
  bool m_initialized = false;
  ITexture* m_heightMap = nullptr;  // the render-target manager's
  ITexture* m_workBuffer = nullptr;
  float m_cell[2] = {0.0f, 0.0f};
  float m_origin[2] = {0.0f, 0.0f};
  float m_startAndRange[2] = {0.0f, 1.0f};
  float m_rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_normalStrength = 0.0f;
  float m_deformRange = 0.0f;
  float m_fading[2] = {0.0f, 0.0f};
  float m_maxShift = 0.0f;
  bool m_adaptive = false;
  int m_generations = 0;
};

}  // namespace KIV
