#pragma once
// CZL_ZPlacedObj: one instance of a character on a movie's display tree, with what belongs to the
// instance: depth, layer, name, local matrix and colour transform, enable and visibility, the
// cached world and render matrices and effective colour transform (recomputed lazily behind dirty
// flags), the tree links and the program objects bound to it. Objects live in the player's pools.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/display/IZL_ZActionScriptInterface.h"

class CZL_ZDisplayList;
class CZL_ZFlashFile;
class CZL_ZGfxText;
class CZL_ZNavigationObj;
class IZL_ZInterfaceA;
class IZL_ZInterfaceD;
class IZL_ZInterfaceR;
class ISkinManager;
struct SpritePlayback;
namespace TextLib {
class TextEntry;
}

// The options a place tag reads from an instance name's prefixes.
struct ZPlaceOptions {
  KIV::uint8 hasVerticalAnchor = 0;
  KIV::uint8 hasHorizontalAnchor = 0;
  KIV::uint8 verticalAnchor = 0;    // 1 top, 2 bottom
  KIV::uint8 horizontalAnchor = 0;  // 1 left, 2 right
  KIV::uint8 hasPlatformMask = 0;
  KIV::uint8 platformMask = 0xFF;
  KIV::uint8 hasShadow = 0;  // "O_"
  KIV::uint8 shadow = 0;
  KIV::uint8 noShadowFlag = 0;  // "NS_"
  KIV::uint8 hasVisibility = 0;
  KIV::uint8 visible = 1;
  const char* name = "";
  KIV::uint8 enable = 0;
  KIV::uint8 enableUnbound = 0;  // "i_": stays enabled without a program object
  KIV::uint8 skin = 0;
};

class CZL_ZPlacedObj : public IZL_ZActionScriptInterface {
 public:
  // Flag byte 1.
  static constexpr KIV::uint8 kNeedsFrame = 0x01, kDrawable = 0x02, kNeedsPostFrame = 0x04, kOwnMatrix = 0x08,
                              kOwnColor = 0x10, kColorNotIdentity = 0x20, kWorldDirty = 0x40, kRenderDirty = 0x80;
  // Flag byte 2.
  static constexpr KIV::uint8 kColorDirty = 0x01, kHasRatio = 0x02, kMask = 0x04, kInitDone = 0x08, kShadow = 0x10,
                              kNoShadow = 0x20, kEffectiveEnable = 0x40, kEffectiveVisible = 0x80;
  // Flag byte 3.
  static constexpr KIV::uint8 kOwnEnable = 0x01, kOwnVisible = 0x02, kKeep = 0x04, kBindingFlag = 0x08, kOwn3D = 0x10, kEffective3D = 0x20,
                              kBoundsDirty = 0x40, kSkinned = 0x80;
  // Flag byte 4.
  static constexpr KIV::uint8 kOwnsSkin = 0x01, kNoOverflowCheck = 0x02, kTextChanged = 0x04;

  // What a placed object tells its callback interface when it is enabled or disabled.
  static const KIV::CObjectId kEnabledEvent;   // "FlinxActionPlacedObjEnabled"
  static const KIV::CObjectId kDisabledEvent;  // "FlinxActionPlacedObjDisabled"

  static constexpr KIV::int32 kNotPlaced = -1;
  static constexpr KIV::int32 kKeepAlways = 65535;
  // The running platform's mask: an object is enabled only when its platform mask shares a bit.
  static constexpr KIV::uint8 kPlatformMask = 0x01;

  CZL_ZPlacedObj(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZDisplayList* list);
  ~CZL_ZPlacedObj() override;
  CZL_ZPlacedObj(const CZL_ZPlacedObj&) = delete;
  CZL_ZPlacedObj& operator=(const CZL_ZPlacedObj&) = delete;

  // A new object from the display list's pools (null when no block could be had).
  static CZL_ZPlacedObj* Create(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZDisplayList* list);
  // Clear, destroy and give the block back to the pools.
  static void Destroy(CZL_ZPlacedObj* object);

  // The operations of the action-script face and the placed object's own, in their slot order.
  CZL_ZPlacedObj* FindByName(const char* name) override;
  virtual void Refresh();
  virtual void SetName(const char* name);
  virtual void Clear();
  virtual void Frame(float dt);
  virtual void Rewind();
  virtual void UpdateEnable(bool parentEnabled);
  virtual void DeleteChildren();
  // The navigation object a button instance is (null for every other instance).
  virtual CZL_ZNavigationObj* AsNavigationObj() { return nullptr; }

  void Reset();
  void SetCharacter(CZL_ZCharacter* character);
  void Link(CZL_ZPlacedObj* parent);
  void Unlink();
  // The next object of a pre-order walk (into the children when descend).
  CZL_ZPlacedObj* GetNext(bool descend) const;
  KIV::uint16 GetDepth(bool useParent) const;
  void SortByLayer();
  void SetLayer(KIV::int16 layer);

  void SetMatrix(const KIV::GMatrix& m);
  void SetExtraMatrix(const KIV::GMatrix* m);
  void SetBehaviourMatrix(const KIV::GMatrix* m);
  void Set3DMatrix(const KIV::GMatrix* m);
  void Set3D(bool on);
  void SetColorTransform(const ColorTransform& cx);
  void SetExternalColorTransform(const ColorTransform* cx);
  void InvalidateMatrices();
  void InvalidateColorTransform();
  // The full transform computed afresh, the caches untouched.
  void GetMatrix(KIV::GMatrix* out) const;
  void ComputeWorldMatrix();
  void ComputeRenderMatrix();
  void ComputeColorTransform();
  void GetBounds(ZRect* out);

  void SetEnable(bool on);
  void UpdateVisibility(bool parentVisible);
  void Update3D(bool parent3D);
  void SetVisible(bool on);
  void SetSkin(ISkinManager* skin);
  void PropagateSkin(ISkinManager* skin);
  void ApplyPlaceOptions(const ZPlaceOptions& options);
  // A named object that no program object bound is disabled, unless its name or its place options
  // ask for it to stay enabled.
  void ApplyNamingRule();

  void Init();
  void PostFrame();
  void RemoveChildrenPlacedAfter(KIV::int32 frame);

  // The program object bound to the instance: its program-object face, the same as frame listener
  // when it asks for frame calls, its register face, and its draw hook.
  void SetDrawInterface(IZL_ZInterfaceD* draw) { m_pDraw = draw; }
  IZL_ZInterfaceD* GetDrawInterface() const { return m_pDraw; }
  void SetRegisterInterface(IZL_ZInterfaceA* callback, IZL_ZInterfaceA* listener, IZL_ZInterfaceR* reg) {
    m_pCallback = callback;
    m_pFrameListener = listener;
    m_pRegister = reg;
  }
  IZL_ZInterfaceA* GetCallbackInterface() const { return m_pCallback; }
  IZL_ZInterfaceA* GetFrameListener() const { return m_pFrameListener; }
  IZL_ZInterfaceR* GetRegisterInterface() const { return m_pRegister; }
  // The flag a binding program object passes on (flag byte 3 bit 3).
  void SetBindingFlag(bool on) { m_uFlags3 = on ? (m_uFlags3 | kBindingFlag) : (m_uFlags3 & ~kBindingFlag); }
  // A label that a sprite of this instance reached: to the program objects of the instance and its
  // ancestors, nearest first; true when one took it.
  bool OfferFrameLabel(const char* label);

  // Whether QA_ objects may be enabled: QA mode with its UI QA objects setting (on when missing).
  // Read once from the QA mode and its settings unless the application set it.
  static void SetQAObjectsEnabled(bool on);
  static bool AreQAObjectsEnabled();

  const char* GetName() const { return m_pName; }
  CZL_ZCharacter* GetCharacter() const { return m_pCharacter; }
  KIV::int16 GetCharacterId() const { return m_iCharacterId; }
  KIV::uint16 GetOwnDepth() const { return m_uDepth; }
  KIV::int16 GetLayer() const { return m_iLayer; }
  CZL_ZDisplayList* GetDisplayList() const { return m_pDisplayList; }
  CZL_ZPlacedObj* GetParent() const { return m_pParent; }
  CZL_ZPlacedObj* GetFirstChild() const { return m_pFirstChild; }
  CZL_ZPlacedObj* GetNextSibling() const { return m_pNext; }
  CZL_ZPlacedObj* GetPrevSibling() const { return m_pPrev; }
  int CountChildren() const;
  // Levels above the object (0 at the root).
  int GetTreeDepth() const;
  SpritePlayback* GetPlayback() const { return m_pPlayback; }
  void SetPlayback(SpritePlayback* playback) { m_pPlayback = playback; }
  KIV::int32 GetFramePlaced() const { return m_iFramePlaced; }
  void SetFramePlaced(KIV::int32 frame) { m_iFramePlaced = frame; }
  void SetRatio(KIV::int16 ratio);
  KIV::int16 GetRatio() const { return m_iRatio; }
  void SetClipDepth(KIV::uint16 depth);
  KIV::uint16 GetClipDepth() const { return m_uClipDepth; }
  KIV::int16 Get3DSlot() const { return m_i3DSlot; }
  void Set3DSlot(KIV::int16 slot) { m_i3DSlot = slot; }
  // Edit text instances: the text mode (0 semistatic, 1 dynamic, 2 and 3 static, above 3 nothing;
  // for 1 the characters given are prepared in the font's glyph cache), the program's text entry
  // (null: the edit text's own; a change in mode 3 drops the drawable text), the drawable text.
  void SetTextMode(KIV::uint8 mode, const char16_t* prepare);
  KIV::uint8 GetTextMode() const { return m_uTextMode; }
  void SetTextEntry(TextLib::TextEntry* entry);
  TextLib::TextEntry* GetTextEntry() const { return m_pTextEntry; }
  CZL_ZGfxText* GetGfxText() const { return m_pText; }
  void SetGfxText(CZL_ZGfxText* text) { m_pText = text; }
  void SetTextChanged(bool on) { SetFlag4(kTextChanged, on); }
  void SetNoOverflowCheck(bool on) { SetFlag4(kNoOverflowCheck, on); }
  // The bounds of the object and of its ancestors are out of date.
  void MarkBoundsDirtyUp();
  const KIV::GMatrix* GetExtraMatrix() const { return m_pExtraMatrix; }
  const ColorTransform* GetExternalColorTransform() const { return m_pExternalColor; }
  KIV::uint8 GetVerticalAnchor() const { return m_uVerticalAnchor; }
  KIV::uint8 GetHorizontalAnchor() const { return m_uHorizontalAnchor; }
  KIV::uint8 GetPlatformMask() const { return m_uPlatformMask; }
  ISkinManager* GetSkin() const { return m_pSkin; }
  const KIV::GMatrix& GetLocalMatrix() const { return m_local; }
  const KIV::GMatrix& GetWorldMatrix() const { return m_world; }
  const KIV::GMatrix& GetRenderMatrix() const { return m_render; }
  const ColorTransform& GetOwnColorTransform() const { return m_ownColor; }
  const ColorTransform& GetEffectiveColorTransform() const { return m_effectiveColor; }
  KIV::uint8 GetFlags1() const { return m_uFlags1; }
  KIV::uint8 GetFlags2() const { return m_uFlags2; }
  KIV::uint8 GetFlags3() const { return m_uFlags3; }
  KIV::uint8 GetFlags4() const { return m_uFlags4; }
  bool IsOwnEnabled() const { return (m_uFlags3 & kOwnEnable) != 0; }
  bool IsEnabled() const { return (m_uFlags2 & kEffectiveEnable) != 0; }
  bool IsOwnVisible() const { return (m_uFlags3 & kOwnVisible) != 0; }
  bool IsVisible() const { return (m_uFlags2 & kEffectiveVisible) != 0; }
  bool Is3D() const { return (m_uFlags3 & kEffective3D) != 0; }
  bool IsKept() const { return (m_uFlags3 & kKeep) != 0; }
  void SetKept(bool on) { m_uFlags3 = on ? (m_uFlags3 | kKeep) : (m_uFlags3 & ~kKeep); }
  bool IsInitialised() const { return (m_uFlags2 & kInitDone) != 0; }
  bool HasOwnMatrix() const { return (m_uFlags1 & kOwnMatrix) != 0; }
  bool HasOwnColorTransform() const { return (m_uFlags1 & kOwnColor) != 0; }

 private:
  void SetFlag4(KIV::uint8 flag, bool on) {
    m_uFlags4 = static_cast<KIV::uint8>(on ? (m_uFlags4 | flag) : (m_uFlags4 & ~flag));
  }
  bool ParentEnabled() const;
  bool ParentVisible() const;
  CZL_ZFlashFile* GetFlashFile() const;
  void MarkSubtree(KIV::uint8 flags1, KIV::uint8 flags2);
  // The root matrix of the display list (or the identity without one).
  KIV::GMatrix RootMatrix() const;

  const char* m_pName;
  CZL_ZCharacter* m_pCharacter;
  KIV::int16 m_iCharacterId;
  KIV::uint16 m_uDepth;
  KIV::uint8 m_uFlags1;
  KIV::uint8 m_uFlags2;
  KIV::uint8 m_uFlags3;
  KIV::uint8 m_uFlags4;
  KIV::int16 m_iRatio;
  KIV::uint16 m_uClipDepth;
  KIV::uint32 m_uSpare;
  CZL_ZDisplayList* m_pDisplayList;
  KIV::GMatrix m_local;
  KIV::GMatrix m_world;
  ColorTransform m_ownColor;
  ColorTransform m_effectiveColor;
  const KIV::GMatrix* m_pExtraMatrix;
  const ColorTransform* m_pExternalColor;
  KIV::uint8 m_uVerticalAnchor;
  KIV::uint8 m_uHorizontalAnchor;
  KIV::uint8 m_uTextMode;
  KIV::uint8 m_uPlatformMask;
  KIV::uint8 m_uEnableUnbound;
  IZL_ZInterfaceA* m_pCallback;
  IZL_ZInterfaceA* m_pFrameListener;
  IZL_ZInterfaceR* m_pRegister;
  IZL_ZInterfaceD* m_pDraw;
  ISkinManager* m_pSkin;
  KIV::int32 m_iFramePlaced;
  CZL_ZPlacedObj* m_pParent;
  CZL_ZPlacedObj* m_pFirstChild;
  CZL_ZPlacedObj* m_pNext;
  CZL_ZPlacedObj* m_pPrev;
  CZL_ZPlacedObj** m_ppRootList;
  TextLib::TextEntry* m_pTextEntry;
  CZL_ZGfxText* m_pText;
  SpritePlayback* m_pPlayback;
  const KIV::GMatrix* m_pBehaviourMatrix;
  const KIV::GMatrix* m_p3DMatrix;
  KIV::int16 m_iLayer;
  KIV::int16 m_i3DSlot;
  KIV::GMatrix m_render;
  ZRect m_bounds;
};

// A widget's designation of a clip: a name of up to 32 characters, or the object itself.
struct ZPlacedObjTarget {
  char name[33] = {};
  CZL_ZPlacedObj* object = nullptr;
};
// By pointer when the target holds one, else by name without regard to case.
bool MatchesPlacedObj(const ZPlacedObjTarget& target, const CZL_ZPlacedObj* object);
// True when name starts with prefix (length characters, any case); out gets the decimal number
// after it minus 1.
bool ParseIndexedName(const char* name, const char* prefix, int length, int* out);

// The transform record through which a program object drives its placed object's behaviour matrix.
struct PlaceObjTransform {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[3] = {0.0f, 0.0f, 0.0f};  // degrees
  float scale[3] = {1.0f, 1.0f, 1.0f};
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  CZL_ZPlacedObj* bound = nullptr;

  void Rebuild();
  void SetRotation(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void SetPosition(float x, float y, float z);
  void SetMatrixPosition(int row, float x, float y, float z);

 private:
  void Apply();
};

// A program object's own 3D matrix and flag, made those of its bound placed object.
struct BoundObj3D {
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  bool matrixSet = false;
  bool is3D = false;
};
void Set3DMatrixOfBoundObj(BoundObj3D& owner, CZL_ZPlacedObj* bound, const KIV::GMatrix& m);
void SetBoundObj3D(BoundObj3D& owner, CZL_ZPlacedObj* bound, bool on);
