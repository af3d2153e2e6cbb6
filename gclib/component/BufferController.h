#pragma once
// Deferred writes to 3D objects. The game thread computes frame n while the render side still draws
// from the same engine objects, so graphic code never sets an object's local matrix, skin palette,
// level of detail or hidden flag directly: it stores them through the object's buffer controller into
// the tables of the one BufferControllersManager, and the manager applies them at the engine's
// synchronisation point (local matrices and palettes) or view by view while the render side draws
// (levels of detail and hidden flags, double-buffered in two halves).
//
// Each controller keeps, per table, the slot it was given in the current period as a hint, so that a
// second write of one object in one period reuses its slot without a search. The tables have fixed
// room (2048 matrices, 2048 levels and 2048 hidden flags per half, 128 palettes): a store beyond it
// is refused, the hint stays "no slot" (kNoSlot), a drop counter rises and one line is logged per
// period.
#include <atomic>
#include <mutex>
#include <vector>

#include "gamelibs/resources/ThreadCommandManager.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Controller.h"

namespace KIV {
class CObject3d;
class CThreadManager;
class SkinController;
}  // namespace KIV

namespace GCLib {

class BufferControllersManager;
class BufferLock;

class BufferController : public KIV::Controller {
 public:
  static constexpr KIV::uint32 kClassId = 0x5B97553Eu;
  static constexpr KIV::uint32 kNoSlot = 2049;

  BufferController();
  ~BufferController() override;

  KIV::uint32 GetClassId() const { return kClassId; }
  BufferControllersManager* GetManager() const { return m_pManager; }

  // The slots of the current period (kNoSlot: none).
  KIV::uint32 m_uiMatrixSlot = kNoSlot;
  KIV::uint32 m_uiLodSlot = kNoSlot;
  KIV::uint32 m_uiHiddenSlot = kNoSlot;
  KIV::uint32 m_uiPaletteSlot = kNoSlot;

 private:
  // Beside the owner and the slots: a store reads all three, and this way from one cache line.
  BufferControllersManager* m_pManager;

 public:

  // What a ghost's graphic is given each frame: whether it is hidden (not written while locked), its
  // world matrix, its shader vectors in order and its reflectivity.
  bool m_bHidden = false;
  bool m_bLocked = false;
  KIV::GMatrix m_WorldMatrix;
  KIV::CGrowableArray<KIV::GVector4> m_ShaderParams;
  float m_fReflectivity = 0.0f;
};

// Registers the controller class with the engine's controller manager (done at start-up; safe to
// call again).
void RegisterBufferController();

class alignas(128) BufferControllersManager {
 public:
  static constexpr int kMatrixSlots = 2048;
  static constexpr int kLodSlots = 2048;
  static constexpr int kHiddenSlots = 2048;
  static constexpr int kPaletteSlots = 128;
  static constexpr KIV::int32 kCommandSyncId = 0x7FFFFFFF;

  // The command that runs the synchronisation at every synchronisation point (it never finishes).
  class SynchCmd : public CThreadCommand {
   public:
    explicit SynchCmd(BufferControllersManager* manager) : m_pManager(manager) {}
    bool Execute() override;

   private:
    BufferControllersManager* m_pManager;
  };

  // Inline: asked for at every store, world lookup and lock of the frame.
  static BufferControllersManager* GetInstance() {
    BufferControllersManager* made = s_instance.load(std::memory_order_acquire);
    return made != nullptr ? made : MakeInstance();
  }

  // Once: a command queue registered with the thread manager, running the synchronisation command
  // as a persistent command. The second value is not used. False for a null thread manager or when
  // already initialised.
  bool Init(KIV::CThreadManager* threads, KIV::uint32 value);
  bool IsInitialised() const { return m_pCommands != nullptr; }
  ThreadCommandManager* GetCommandManager() const { return m_pCommands; }

  // Each answers the slot used, which the caller keeps as its next hint (kNoSlot when refused).
  KIV::uint32 StoreLocalMatrix(KIV::CObject3d* object, KIV::uint32 hint, const KIV::GMatrix& matrix);
  KIV::uint32 StoreLocalMatrix(const BufferLock& held, KIV::CObject3d* object, KIV::uint32 hint, const KIV::GMatrix& matrix);
  // Every store takes the manager's lock, as the synchronisation may flip the halves meanwhile on
  // another thread (the race's set-up stores its first hidden flags on a worker); the calls given a
  // BufferLock store under the one held.
  KIV::uint32 StoreLod(KIV::CObject3d* model, KIV::uint32 hint, KIV::int32 level, int view);
  KIV::uint32 StoreLod(const BufferLock& held, KIV::CObject3d* model, KIV::uint32 hint, KIV::int32 level, int view);
  KIV::uint32 StoreHidden(KIV::CObject3d* object, KIV::uint32 hint, KIV::uint8 hidden, int view);
  KIV::uint32 StoreHidden(const BufferLock& held, KIV::CObject3d* object, KIV::uint32 hint, KIV::uint8 hidden, int view);
  KIV::uint32 StoreSkinPalette(KIV::CObject3d* object, KIV::uint32 hint, const KIV::CGrowableArray<KIV::GMatrix>& palette);
  // The same with the floats (16 a matrix) made ready elsewhere: the slot takes their storage and
  // hands its own back, so the store copies nothing. A refused store leaves them as they were.
  KIV::uint32 TakeSkinPalette(KIV::CObject3d* object, KIV::uint32 hint, std::vector<float>& floats);

  // The render side, before it draws a view: the read half's levels (or hidden flags) of that view
  // reach the objects, unless that very application was the last one. Answers the read half.
  int ApplyLodView(int view);
  int ApplyHiddenView(int view);

  // What the synchronisation command does (under the manager's lock).
  void Synchronise();
  // Drops whatever is stored and lets every slot's object go at once (a slot keeps its object counted
  // past the synchronisation). The objects a race stops storing are let go at the next synchronisation
  // without their stores; this is for an owner that stops synchronising (a test, a bench), so that
  // none is held past it. The next stores start from empty tables.
  void ReleaseAll();

  // The pending local matrix of the object in the current period, or null.
  const KIV::GMatrix* FindPendingMatrix(const KIV::CObject3d* object, KIV::uint32 hint) const;
  std::recursive_mutex& GetLock() const { return m_lock; }

  // Inspection.
  int GetPendingMatrixCount() const { return m_iMatrixCount; }
  int GetPendingPaletteCount() const { return m_iPaletteCount; }
  int GetLodCount(int half) const { return m_Lod[half & 1].count; }
  int GetHiddenCount(int half) const { return m_Hidden[half & 1].count; }
  int GetLodWriteHalf() const { return m_iLodWrite; }
  int GetHiddenWriteHalf() const { return m_iHiddenWrite; }
  KIV::uint64 GetDroppedCount() const { return m_uiDropped; }

 private:
  struct MatrixSlot {
    KIV::CObject3d* object = nullptr;
    KIV::GMatrix matrix;
    void Occupy(KIV::CObject3d* by, const KIV::GMatrix& with) {
      object = by;
      matrix = with;
    }
  };
  struct LodSlot {
    KIV::CObject3d* object = nullptr;  // the level-of-detail model
    KIV::int32 level[2] = {0, 0};
  };
  struct HiddenSlot {
    KIV::CObject3d* object = nullptr;
    KIV::uint8 hidden[2] = {0, 0};
  };
  struct PaletteSlot {
    KIV::CObject3d* object = nullptr;
    KIV::SkinController* skin = nullptr;
    // The stored matrices' floats; at the synchronisation they become the skin's palette, and the
    // skin's old storage comes back to the slot for its next store.
    std::vector<float> palette;
  };
  template <class Slot>
  struct Half {
    Slot slots[kLodSlots];
    int count = 0;
    // Slots from it on hold no object. Below the count they hold this period's objects; in the write
    // half, the ones above it still hold the objects kept from that half's last period.
    int held = 0;
  };

  BufferControllersManager() = default;
  // The one manager, made at the first call (from any thread) and published in s_instance.
  [[gnu::noinline]] static BufferControllersManager* MakeInstance();
  static std::atomic<BufferControllersManager*> s_instance;
  // Counts the refused store (logging the first of the period) and answers kNoSlot.
  [[gnu::cold, gnu::noinline]] KIV::uint32 Refused(const char* table);
  // A palette store's slot (found or taken, in store order) and what fills it.
  template <class Fill>
  KIV::uint32 StorePaletteWith(KIV::CObject3d* object, KIV::uint32 hint, Fill&& fill);
  // The next matrix slot for an object the hint does not lead to (counted there unless that slot
  // already counts it), kept out of the hit path.
  [[gnu::noinline]] KIV::uint32 StoreInNewMatrixSlot(KIV::CObject3d* object, const KIV::GMatrix& matrix);
  // That slot for an object it does not count yet: the object is counted and the one held let go.
  [[gnu::noinline]] KIV::uint32 CountInMatrixSlot(KIV::uint32 slot, KIV::CObject3d* object, const KIV::GMatrix& matrix);
  template <class Slot>
  KIV::uint32 TakeSlot(Half<Slot>& half, KIV::CObject3d* object, KIV::uint32 hint, const char* table);
  // At the synchronisation: the write half lets go of the kept objects its period did not take again,
  // and the read half, which the next period writes, keeps counted each object that the write half
  // holds in the same slot, letting the others go.
  // The half's next slot for an object it does not count yet, kept out of the store's path.
  template <class Slot>
  [[gnu::noinline]] static void CountInHalfSlot(Half<Slot>& half, KIV::CObject3d* object);
  template <class Slot>
  static void FlipHalves(Half<Slot>& written, Half<Slot>& read);
  template <class Slot>
  static void ReleaseHalf(Half<Slot>& half);
  static void ReleaseSlot(KIV::CObject3d*& object);
  // Counts the object a slot takes, then lets its last occupant go (and empties the slot).
  static void CountInSlot(KIV::CObject3d*& held, KIV::CObject3d* object);

  MatrixSlot m_Matrices[kMatrixSlots];
  int m_iMatrixCount = 0;
  // The slots below it count their objects: this period's and, above the count, the last period's.
  int m_iMatricesHeld = 0;
  Half<LodSlot> m_Lod[2];
  int m_iLodWrite = 0;
  Half<HiddenSlot> m_Hidden[2];
  int m_iHiddenWrite = 0;
  PaletteSlot m_Palettes[kPaletteSlots];
  int m_iPaletteCount = 0;
  ThreadCommandManager* m_pCommands = nullptr;  // the thread manager's
  mutable std::recursive_mutex m_lock;
  bool m_bLockInitialised = false;
  // The last application of each bank: (half, view); -1 none.
  int m_iLastLodHalf = -1, m_iLastLodView = -1;
  int m_iLastHiddenHalf = -1, m_iLastHiddenView = -1;
  KIV::uint64 m_uiDropped = 0;
  bool m_bDropLogged = false;
};

namespace buffer_lock_detail {
// The BufferLocks this thread holds (defined in BufferController.cpp).
extern constinit __attribute__((tls_model("initial-exec"))) thread_local int t_holds;
}  // namespace buffer_lock_detail

// The manager's lock held for a run of calls a behaviour makes in a row (an arm's bones, a wheel's
// parts): taken once for the run instead of once per store or world lookup. The calls below that take
// one do not lock again. A component holds one across its whole update, so most holds are nested in
// another. The mutex is recursive and would count them too; the thread's own count is kept so that a
// nested hold costs an increment and skips the mutex call: only the outermost hold locks and unlocks
// it. That count is right only because every hold of the manager's lock goes through BufferLock.
class BufferLock {
 public:
  BufferLock() {
    if (buffer_lock_detail::t_holds == 0) BufferControllersManager::GetInstance()->GetLock().lock();
    ++buffer_lock_detail::t_holds;
  }
  ~BufferLock() {
    if (--buffer_lock_detail::t_holds == 0) BufferControllersManager::GetInstance()->GetLock().unlock();
  }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;
};

// The graphic command pool that start-up registers with the engine's thread manager.
BufferControllersManager* GetGraphicCommandPool();

// Free operations on an object's buffer controller.
BufferController* CreateBufferController(KIV::CObject3d* object);
BufferController* GetBufferController(const KIV::CObject3d* object);
// The object's controller, made when it has none.
BufferController* GetOrCreateBufferController(KIV::CObject3d* object);
void StoreMatrix(BufferController* controller, const KIV::GMatrix& matrix);
// Inline: an arm's bones and a wheel's parts store through it one after another.
inline void StoreMatrix(const BufferLock& held, BufferController* controller, const KIV::GMatrix& matrix) {
  if (controller == nullptr || controller->GetOwner() == nullptr) return;
  controller->m_uiMatrixSlot =
      controller->GetManager()->StoreLocalMatrix(held, controller->GetOwner(), controller->m_uiMatrixSlot, matrix);
}
void UpdateObjectBufferController(const KIV::GMatrix& matrix, KIV::CObject3d* object);
// For a level-of-detail model (either engine class), then every child, depth first.
void SetLodDeferred(KIV::CObject3d* object, KIV::int32 level, int view);
void SetLodDeferred(const BufferLock& held, KIV::CObject3d* object, KIV::int32 level, int view);
// The level-of-detail models that walk reaches from the object, in the order it reaches them (the
// array is emptied first; false when it could not hold them all), and the same stores for each model
// of such a list.
bool CollectLodModels(KIV::CObject3d* object, KIV::CGrowableArray<KIV::CObject3d*>& models);
void SetLodDeferred(KIV::CObject3d* const* models, int count, KIV::int32 level, int view);
void SetLodDeferred(const BufferLock& held, KIV::CObject3d* const* models, int count, KIV::int32 level, int view);
void SetHiddenDeferred(KIV::CObject3d* object, KIV::uint8 hidden, int view);
void SetHiddenDeferred(const BufferLock& held, KIV::CObject3d* object, KIV::uint8 hidden, int view);
// The same through the object's controller, already found (null: nothing is stored).
void SetHiddenDeferred(BufferController* controller, KIV::CObject3d* object, KIV::uint8 hidden, int view);
void SetHiddenDeferred(const BufferLock& held, BufferController* controller, KIV::CObject3d* object, KIV::uint8 hidden,
                       int view);
// The per-view value of an object's channel is its hidden byte (1 hides).
inline void WriteBufferedValue(KIV::CObject3d* object, int channel, KIV::uint8 value) { SetHiddenDeferred(object, value, channel); }
void StoreSkinPalette(BufferController* controller, const KIV::CGrowableArray<KIV::GMatrix>& palette);
void TakeSkinPalette(BufferController* controller, std::vector<float>& floats);
bool IsLodModelClass(KIV::uint32 classId);
// The animation controller's matrix, else the pending local matrix of this period, else the object's.
KIV::GMatrix GetObjectWorldMatrix(const KIV::CObject3d* object);
KIV::GMatrix GetObjectWorldMatrix(const BufferLock& held, const KIV::CObject3d* object);
// The 16 floats of that matrix where they are kept, for a caller that reads a part of them (valid
// while the lock is held and nothing is stored for the object).
const float* GetObjectWorldMatrixFloats(const BufferLock& held, const KIV::CObject3d* object);
// The object's matrix times each ancestor's (pending where there is one), object space to world.
void ComputeWorldMatrix(KIV::GMatrix& out, const KIV::CObject3d* object);
void ComputeWorldMatrix(const BufferLock& held, KIV::GMatrix& out, const KIV::CObject3d* object);
// Rows first .. first + count - 1 of that matrix (4 floats each, into rows), the same bits as the
// whole product gives them: a position needs row 3 only, a rotation rows 0 to 2.
void ComputeWorldRows(float* rows, const KIV::CObject3d* object, int first, int count);
void ComputeWorldRows(const BufferLock& held, float* rows, const KIV::CObject3d* object, int first, int count);

// The matrices the world walk of an object takes, the object's first, then each ancestor's (pending
// where there is one), found once for a run of world lookups of the object and its ancestors under
// one hold of the lock. A matrix stored meanwhile is read through the slot found, so the run must not
// store a matrix of a chain object that had no slot when the chain was made (it would take a new one).
class WorldChain {
 public:
  WorldChain(const BufferLock& held, const KIV::CObject3d* object);
  // The object's place in the chain (0: the chain's own object), -1 when it is not in it, or when the
  // chain stopped at the walk's depth limit (the walk from an ancestor would go further up).
  int Find(const KIV::CObject3d* object) const;
  // Rows first .. first + count - 1 of the object's world, the bits ComputeWorldRows gives: from the
  // chain when the object is in it, else by the object's own walk.
  void Rows(const BufferLock& held, const KIV::CObject3d* object, float* rows, int first, int count) const;
  // The translation rows (4 floats each) of the worlds of the chain's first `count` objects (1 to 3: the
  // chain's own object, its parent, then that one's parent), each the bits Rows gives it, carried up the
  // chain in one walk; false, with nothing written, when the chain is no whole walk or holds fewer objects.
  bool LeadingTranslations(int count, float* rows) const;

 private:
  static constexpr int kMaxLength = 258;  // the object and the walk's 256 ancestors, and one to tell a longer chain
  const KIV::CObject3d* m_objects[kMaxLength];
  const float* m_matrices[kMaxLength];
  int m_length = 0;
  bool m_complete = false;
};

}  // namespace GCLib
