#pragma once
// GCLib::GraphicBehaviourInterface: what animates the graphic items of one graphic component every
// frame from the state of the component's owner. The component creates behaviours by class
// identifier, names them, gives them their parameters (name identifier, text) and items, attaches
// each once and then updates the enabled ones of its active groups with a GCLib::BehaviourInput.
//
// GCLib::BehaviourInput: the per-update input: the time values, the owner's physics matrix, the
// owner-active flag and, per view (at most two), the view, the requested level of detail (-1:
// automatic), the hide condition and the in-view flag.
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Registry.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class CCamera;
}

namespace GCLib {

class GraphicComponentInterface;
class GraphicItem;

class BehaviourInput {
 public:
  static constexpr KIV::uint64 kClassId = 0x26CC29E3E1A8FA73ull;
  static constexpr int kMaxViews = 2;

  // A view count above two is taken as two.
  explicit BehaviourInput(int viewCount);
  virtual ~BehaviourInput();
  virtual KIV::uint64 GetClassId() const { return kClassId; }
  BehaviourInput(const BehaviourInput&) = delete;
  BehaviourInput& operator=(const BehaviourInput&) = delete;

  // Stored only while the lock word shifted right by the priority is zero.
  void SetPhysicsMatrix(const KIV::GMatrix& matrix, int priority);
  bool IsHiddenInAllViews() const;
  // The smallest requested level compared as unsigned (automatic counts as the largest).
  KIV::int32 GetFinestLod() const;
  // The game world's views, at most two; references are taken on new ones and dropped on old ones.
  void SetViews(KIV::CCamera* const* views, int count);

  float m_fTime = 0.0f;
  float m_fTimeStep = 0.0f;
  KIV::GMatrix m_PhysicsMatrix = KIV::GMatrix::IDENTITY;
  KIV::CCamera* m_pViews[kMaxViews] = {nullptr, nullptr};
  KIV::int32 m_iRequestedLod[kMaxViews] = {-1, -1};
  bool m_bHide[kMaxViews] = {false, false};
  bool m_bInView[kMaxViews] = {true, true};
  bool m_bOwnerActive = false;
  KIV::int32 m_iViewCount = 0;
  KIV::uint32 m_uiMatrixLock = 0;
  // The freeze flag of the owner's animation (read by the rider's behaviours).
  KIV::uint32 m_uiFreeze = 0;
};

using BehaviourInputRegistry = KIV::TRegistry<BehaviourInput, KIV::uint64, BehaviourInput*(int)>;
// A new input of the class for the view count, or null for an unknown class.
BehaviourInput* CreateBehaviourInput(KIV::uint64 classId, int viewCount);

// A behaviour parameter as the behaviour document gives it.
struct BehaviourParameter {
  KIV::uint64 m_Id = 0;
  KIV::TString<char> m_Value;
};

class GraphicBehaviourInterface {
 public:
  enum eExecutionFlags : KIV::uint32 {
    IF_BEHAVIOUR_INPUT_EXISTS = 1,
    IF_INSIDE_HORIZ_FOV = 4,
    IF_VISIBLE = 8,
  };

  GraphicBehaviourInterface();
  virtual ~GraphicBehaviourInterface();
  GraphicBehaviourInterface(const GraphicBehaviourInterface&) = delete;
  GraphicBehaviourInterface& operator=(const GraphicBehaviourInterface&) = delete;

  virtual bool Attach(GraphicComponentInterface* component);
  virtual KIV::uint32 GetClassId() const = 0;
  virtual void Reset() {}
  virtual void SetGameObject(void* gameObject) { (void)gameObject; }
  virtual void ClearGameObject() {}
  virtual bool SetParameter(const BehaviourParameter& parameter) {
    (void)parameter;
    return false;
  }
  virtual void Update(BehaviourInput* input) = 0;

  const KIV::TString<char>& GetName() const { return m_Name; }
  void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
  KIV::uint64 GetId() const { return m_uiId; }
  void SetId(KIV::uint64 id) { m_uiId = id; }
  bool IsAttached() const { return m_bAttached; }
  bool IsActive() const { return m_bActive; }
  // A change is told to the component whose groups hold the behaviour, which keeps what its update
  // runs from the flag and the groups' enabled bytes.
  void SetActive(bool active) {
    if (active == m_bActive) return;
    m_bActive = active;
    if (m_pGroupsOwner != nullptr) TellGroupsOwner();
  }
  // The component whose groups hold the behaviour (set by the component when it adds it to one).
  void SetGroupsOwner(GraphicComponentInterface* owner) { m_pGroupsOwner = owner; }
  KIV::uint32 GetExecutionFlags() const { return m_uiExecutionFlags; }
  void SetExecutionFlags(KIV::uint32 flags) { m_uiExecutionFlags = flags; }
  GraphicComponentInterface* GetComponent() const { return m_pComponent; }

  // Items (not owned).
  int GetGraphicItemCount() const { return m_GraphicItems.Count(); }
  // Null for an index outside the items.
  GraphicItem* GetGraphicItem(int index) const;
  GraphicItem* FindGraphicItem(KIV::uint64 itemId) const;
  // False when the item is null or already held; sets the items-changed flag.
  bool AddGraphicItem(GraphicItem* item);
  bool HaveItemsChanged() const { return m_bItemsChanged; }
  // Whether the items changed since the last call, clearing the flag: a behaviour that collects from
  // its items asks it before each update.
  bool TakeItemsChanged() {
    const bool changed = m_bItemsChanged;
    m_bItemsChanged = false;
    return changed;
  }
  void SetItemsChanged(bool changed) { m_bItemsChanged = changed; }
  const KIV::CGrowableArray<GraphicItem*>& GetGraphicItems() const { return m_GraphicItems; }

  // Parameters: only before the behaviour is attached.
  bool AddParameter(KIV::uint64 nameId, const char* value);
  int GetParameterCount() const { return m_Parameters.Count(); }
  const BehaviourParameter& GetParameterAt(int index) const { return m_Parameters[index]; }
  // The value of the first parameter with that name, or the shared empty text.
  const KIV::TString<char>& GetParameter(KIV::uint64 nameId) const;
  // The value read as a decimal number; fallback when missing or not a number.
  float GetFloatParam(KIV::uint64 nameId, float fallback) const;
  void ApplyParameters();

  static const KIV::TString<char>& EmptyText();

 protected:
  KIV::TString<char> m_Name;
  KIV::uint64 m_uiId = 0;
  bool m_bAttached = false;
  bool m_bActive = true;
  KIV::CGrowableArray<GraphicItem*> m_GraphicItems;
  GraphicComponentInterface* m_pComponent = nullptr;
  bool m_bItemsChanged = false;
  KIV::CGrowableArray<BehaviourParameter> m_Parameters;
  KIV::uint32 m_uiExecutionFlags = 0xFFFFFFFFu;

 private:
  void TellGroupsOwner();

  GraphicComponentInterface* m_pGroupsOwner = nullptr;
};

using GraphicBehaviourRegistry = KIV::TRegistry<GraphicBehaviourInterface, KIV::uint32>;

// The name of the execution-flags parameter.
inline constexpr KIV::uint64 kExecutionFlagParam = KIV::Hash64("ExecutionFlag");

}  // namespace GCLib
