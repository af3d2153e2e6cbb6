#pragma once
// CZL_ZCharacter: the base of every definition of a movie (shapes, texts, edit texts, buttons,
// sounds, bitmaps, sprites) that placed objects show. It keeps the count of the placed objects that
// use it and waits in its movie's deferred-release list while no one does, so that a new reference
// takes it back with everything it built.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZGarbage.h"

class CZL_ZCharacterMng;
class CZL_ZEditText;
class CZL_ZPlacedObj;
struct SpriteDefinition;
struct SpritePlayback;

// An axis-aligned rectangle (x0, y0) to (x1, y1).
struct ZRect {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

class CZL_ZCharacter : public CZL_ZGarbage {
 public:
  enum Kind : KIV::int32 {
    kSound = 0,
    kText = 1,
    kEditText = 2,
    kBitmap = 3,
    kShape = 4,
    kButton = 5,
    kSprite = 6,
    // A sound character is 0 until it is initialised, 7 from then on.
    kInitialisedSound = 7,
  };

  // Registers the character with its manager under id.
  CZL_ZCharacter(CZL_ZCharacterMng* manager, KIV::uint32 id, Kind kind);
  ~CZL_ZCharacter() override;

  // Clears the initialised flag and leaves the deferred-release list.
  virtual void Uninit();
  void Unlink() override { Uninit(); }
  virtual void Init();
  virtual bool NeedsFrame() = 0;
  virtual bool IsDrawable() = 0;
  virtual void Frame(CZL_ZPlacedObj* object, float dt) = 0;
  virtual void Draw(CZL_ZPlacedObj* object) = 0;
  virtual bool NeedsPostFrame() = 0;
  virtual void PostFrame(CZL_ZPlacedObj* object) = 0;
  virtual void AddRef();
  virtual void Release();
  virtual SpriteDefinition* GetSpriteDefinition() { return nullptr; }
  virtual bool Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin, const KIV::GVector3& direction,
                            KIV::GVector3* out) = 0;
  virtual bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                            KIV::GVector3* out) = 0;
  virtual bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) = 0;
  virtual void GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) = 0;
  virtual void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) = 0;
  virtual void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) = 0;

  // The character when it is an edit text, else null.
  static CZL_ZEditText* AsEditText(CZL_ZCharacter* character);
  // Roots of a x^2 + b x + c = 0: false when there is none (or a and b are 0).
  static bool SolveEquation2(float a, float b, float c, float* root1, float* root2);
  // The ray start + t direction (t >= 0) against the segment a-b (parameter within 0..1); the point
  // in out on a hit. Nearly parallel lines (a determinant below 1e-6) miss.
  static bool SegmentIntersection(const KIV::GVector3& start, const KIV::GVector3& direction, const KIV::GVector2& a,
                                  const KIV::GVector2& b, KIV::GVector3* out);
  // Whether the screen point lies in the rectangle drawn with the world matrix by the 2D camera.
  static bool IsPointInProjectedRect(const KIV::GMatrix& world, const KIV::GVector2& point, const ZRect& rect);
  // The camera matrices of the 2D world (view, projection); identity until the 2D world installs
  // its source.
  using CameraSource = void (*)(KIV::GMatrix* view, KIV::GMatrix* projection);
  static void SetCameraSource(CameraSource source);

  // The common bounds rule: the union of own and the children's bounds (each child's character
  // asked for its object), moved by the object's local matrix and by extra when given.
  void CommonBounds(CZL_ZPlacedObj* object, const ZRect& own, ZRect* out, const KIV::GMatrix* extra);

  CZL_ZCharacterMng* GetManager() const { return m_pManager; }
  KIV::uint32 GetId() const { return m_uId; }
  Kind GetKind() const { return m_eKind; }
  bool IsInitialised() const { return m_bInitialised != 0; }
  KIV::int32 GetRefCount() const { return m_iRefCount; }

 protected:
  CZL_ZCharacterMng* m_pManager;
  KIV::uint32 m_uId;
  Kind m_eKind;
  KIV::uint8 m_bInitialised = 0;
  KIV::int32 m_iRefCount = 0;
};

// Even-odd test of the point against the polygon's count corners.
bool PointInPolygon(const KIV::GVector2* polygon, int count, float x, float y);
// Empty rectangles (width and height 0) give way to the other one.
ZRect RectUnion(const ZRect& a, const ZRect& b);
// The rectangle's corners transformed by the matrix, and their bounds.
ZRect TransformRect(const ZRect& r, const KIV::GMatrix& m);
