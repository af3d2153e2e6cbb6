#pragma once
// CZL_ZDisplayList: the display tree of one movie: its stage, background, the root placed objects
// (in ascending depth), render-target slots, the root and 3D projection matrices and the movie's
// colour transform that every placed object inherits.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/display/IZL_ZActionScriptInterface.h"

class CZL_ZCharacterMng;
class CZL_ZFlashFile;
class CZL_ZPlacedObj;
namespace KIV {
class ITexture;
}

class CZL_ZDisplayList : public IZL_ZActionScriptInterface {
 public:
  static constexpr int kRenderTargets = 8;
  // Bounds that keep a damaged movie from growing the tree without end: nesting of placed objects
  // (sprites placing sprites) and live objects of one display list.
  static constexpr int kMaxTreeDepth = 64;
  static constexpr int kMaxObjects = 4096;

  explicit CZL_ZDisplayList(CZL_ZFlashFile* file);
  ~CZL_ZDisplayList() override;
  CZL_ZDisplayList(const CZL_ZDisplayList&) = delete;
  CZL_ZDisplayList& operator=(const CZL_ZDisplayList&) = delete;

  // Breadth-first over the whole tree, roots first; the first object of exactly that name.
  CZL_ZPlacedObj* FindByName(const char* name) override;

  void SetStageSize(float width, float height);
  void SetBackgroundColor(KIV::uint32 argb);
  // Every root object (with its subtree) cleared, destroyed and returned to its pool.
  void Clear();
  // Init of every object not yet initialised, in a pre-order walk.
  void InitPlacedObjects();
  // The frame pass: Frame(dt) of every enabled root object.
  void FramePlacedObjects(float dt);
  // The post-frame pass: PostFrame of every visible root object.
  void PostFramePlacedObjects();
  // Draws the movie into the 2D manager's current renderer: into its render target when it has
  // one, the stage background when the 2D world asks for it, and the tree unless paused. Nothing
  // while invisible.
  void Render(float dt, const KIV::GMatrix& view);
  // The tree under the matrix (in 3D as a whole when asked); sets the drawn flag.
  void DrawPlacedObjects(float dt, bool in3D, const KIV::GMatrix& matrix);
  // The walk: iterative pre-order, invisible subtrees skipped, draw hooks, masks on kMaskLevels
  // stencil levels, 3D runs. Nothing while the 2D world does not draw.
  void DrawTree(float dt, bool in3D);
  static constexpr int kMaskLevels = 20;
  const KIV::GMatrix& Get3DViewMatrix() const { return m_view3D; }
  void Set3DViewMatrix(const KIV::GMatrix& m) { m_view3D = m; }
  // Stores the texture (or null) in that entry; the texture, null for an index out of range.
  KIV::ITexture* SetRenderTarget(int index, KIV::ITexture* texture) {
    if (index < 0 || index >= kRenderTargets) return nullptr;
    m_pRenderTargets[index] = texture;
    return texture;
  }
  // Every object of the tree recomputes its world and render matrices on its next pass.
  void InvalidateMatrices();
  // The movie drawn in a 3D world: the three projection matrices and the 3D view matrix from the
  // world's view and projection and the movie's placement in it.
  void Set3DView(const KIV::GMatrix& view, const KIV::GMatrix& projection, const KIV::GMatrix& world);
  // The root's translation is the position plus the pan offset.
  void SetRootPosition(float x, float y);
  void SetRootOffset(float x, float y);
  const KIV::GVector2& GetRootPosition() const { return m_rootPosition; }
  const KIV::GVector2& GetRootOffset() const { return m_rootOffset; }
  void ReleaseRenderTargets();

  // The root matrix: the base matrix, times the second matrix when one is set.
  KIV::GMatrix GetRootMatrix() const;
  void SetRootMatrix(const KIV::GMatrix& m);
  void SetSecondRootMatrix(const KIV::GMatrix* m);
  const KIV::GMatrix& Get3DMatrix(int index = 0) const { return m_projection[index]; }
  void Set3DMatrix(int index, const KIV::GMatrix& m) { m_projection[index] = m; }
  // The movie's colour transform (null: none).
  const ColorTransform* GetMovieColorTransform() const { return m_bHasMovieColor != 0 ? &m_movieColor : nullptr; }
  void SetMovieColorTransform(const ColorTransform* cx);

  // Live-object accounting against kMaxObjects (the objects count themselves).
  bool MayCreateObject() const { return m_iObjectCount < kMaxObjects; }
  void CountObject(int delta) { m_iObjectCount += delta; }
  int GetObjectCount() const { return m_iObjectCount; }

  CZL_ZPlacedObj* GetFirstRoot() const { return m_pFirstRoot; }
  CZL_ZPlacedObj** GetRootListHead() { return &m_pFirstRoot; }
  CZL_ZFlashFile* GetFlashFile() const { return m_pFile; }
  CZL_ZCharacterMng* GetCharacterManager() const;
  bool IsVisible() const { return m_bVisible != 0; }
  void SetVisible(bool on) { m_bVisible = on ? 1 : 0; }
  bool IsPaused() const { return m_bPaused != 0; }
  void SetPaused(bool on) { m_bPaused = on ? 1 : 0; }
  void SetPanEnabled(bool on) { m_bPanEnabled = on ? 1 : 0; }
  bool IsPanEnabled() const { return m_bPanEnabled != 0; }
  // Whether the stage background is drawn under the movie (a screen's "BackgroundVisible").
  void SetBackgroundFill(bool on) { m_bBackgroundFill = on ? 1 : 0; }
  bool IsBackgroundFill() const { return m_bBackgroundFill != 0; }
  KIV::uint32 GetBackgroundColor() const { return m_uBackground; }
  KIV::uint32 GetCornerColor(int i) const { return m_uCornerColors[i]; }
  const KIV::GVector2& GetCorner(int i) const { return m_corners[i]; }
  float GetStageWidth() const { return m_fStageWidth; }
  float GetStageHeight() const { return m_fStageHeight; }
  bool HasStaticTexts() const { return m_bStaticTexts != 0; }
  KIV::ITexture* GetRenderTarget(int i) const { return m_pRenderTargets[i]; }
  bool WasDrawn() const { return m_bDrawn != 0; }

 private:
  KIV::uint8 m_bVisible = 1;
  KIV::uint32 m_uBackground = 0;
  KIV::uint8 m_bBackgroundFill = 1;
  float m_fStageWidth = 0.0f;
  float m_fStageHeight = 0.0f;
  KIV::uint8 m_bPanEnabled = 0;
  KIV::GVector2 m_rootOffset;
  KIV::GVector2 m_rootPosition;
  CZL_ZPlacedObj* m_pFirstRoot = nullptr;
  KIV::ITexture* m_pRenderTargets[kRenderTargets] = {};
  CZL_ZFlashFile* m_pFile;
  KIV::GMatrix m_rootMatrix = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix* m_pSecondRootMatrix = nullptr;
  KIV::GMatrix m_projection[3] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY};
  KIV::GMatrix m_view3D = KIV::GMatrix::IDENTITY;
  ColorTransform m_movieColor;
  KIV::uint8 m_bHasMovieColor = 0;
  KIV::GVector2 m_corners[4];
  KIV::uint32 m_uCornerColors[4] = {};
  KIV::uint8 m_bPaused = 0;
  KIV::uint8 m_bDrawn = 0;
  KIV::uint8 m_bStaticTexts = 0;
  int m_iObjectCount = 0;
};
