#include "gclib/component/BufferController.h"

#include "gclib/component/KeptBufferController.h"
#include "gclib/component/ViewHooks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Registry.h"
#include "kiv/core/RowProduct.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace GCLib {

namespace {

const KIV::LogContext& BuffersLog() {
  static const KIV::LogContext log("/GCLIB/BUFFERS");
  return log;
}

KIV::Controller* NewBufferController() { return KIV::NewObject<BufferController>(); }

const bool g_controllerRegistered = [] {
  RegisterBufferController();
  return true;
}();

const float* Floats(const KIV::GMatrix& matrix) { return &matrix.m[0][0]; }

KIV::GMatrix FromFloats(const float* values) {
  KIV::GMatrix matrix;
  std::memcpy(&matrix.m[0][0], values, sizeof matrix.m);
  return matrix;
}

}  // namespace

void RegisterBufferController() {
  (void)g_controllerRegistered;
  KIV::TRegistry<KIV::Controller, unsigned int>::Instance().Register(BufferController::kClassId, &NewBufferController);
}

BufferController::BufferController() : KIV::Controller(kClassId), m_pManager(BufferControllersManager::GetInstance()) {}

BufferController::~BufferController() = default;

// ---- the manager ------------------------------------------------------------------------------------

std::atomic<BufferControllersManager*> BufferControllersManager::s_instance{nullptr};

namespace buffer_lock_detail {
constinit __attribute__((tls_model("initial-exec"))) thread_local int t_holds = 0;
}  // namespace buffer_lock_detail

BufferControllersManager* BufferControllersManager::MakeInstance() {
  // Made once and kept for the program's life (the render side may still read it at exit).
  static BufferControllersManager* const instance = [] {
    auto* made = new BufferControllersManager();
    s_instance.store(made, std::memory_order_release);
    return made;
  }();
  return instance;
}

BufferControllersManager* GetGraphicCommandPool() { return BufferControllersManager::GetInstance(); }

int ApplyLodView(int view) { return BufferControllersManager::GetInstance()->ApplyLodView(view); }
int ApplyHiddenView(int view) { return BufferControllersManager::GetInstance()->ApplyHiddenView(view); }

bool BufferControllersManager::Init(KIV::CThreadManager* threads, KIV::uint32) {
  const BufferLock held;
  if (threads == nullptr || m_pCommands != nullptr) return false;
  ThreadCommandManager* commands = threads->CreateSync<ThreadCommandManager>();
  if (commands == nullptr) return false;
  commands->SetSyncId(kCommandSyncId);
  SynchCmd* command = MemNew<SynchCmd>(this);
  if (command == nullptr || !commands->AddCommand(command, ThreadCommandManager::kPersistent)) {
    if (command != nullptr) MemDelete(command);
    KIV::ThreadSync::Destroy(commands);
    return false;
  }
  if (!threads->Add(commands)) {
    KIV::ThreadSync::Destroy(commands);
    return false;
  }
  m_pCommands = commands;
  m_bLockInitialised = true;
  return true;
}

bool BufferControllersManager::SynchCmd::Execute() {
  m_pManager->Synchronise();
  return false;
}

void BufferControllersManager::ReleaseSlot(KIV::CObject3d*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

void BufferControllersManager::CountInSlot(KIV::CObject3d*& held, KIV::CObject3d* object) {
  object->AddRef();
  ReleaseSlot(held);
}

KIV::uint32 BufferControllersManager::Refused(const char* table) {
  ++m_uiDropped;
  if (!m_bDropLogged) {
    m_bDropLogged = true;
    BuffersLog().Warning("the %s table is full for this frame: further stores are dropped", table);
  }
  return BufferController::kNoSlot;
}

template <class Slot>
KIV::uint32 BufferControllersManager::TakeSlot(Half<Slot>& half, KIV::CObject3d* object, KIV::uint32 hint,
                                               const char* table) {
  if (hint < static_cast<KIV::uint32>(half.count) && half.slots[hint].object == object) return hint;
  if (half.count >= kLodSlots) return Refused(table);
  Slot& slot = half.slots[half.count];
  // The objects are stored in the same order every period: the slot mostly still counts this very
  // object, kept from this half's last period, and the count is kept rather than taken again.
  if (slot.object != object) CountInHalfSlot(half, object);
  // A slot taken afresh starts from the defaults, not from the values its last occupant left: a
  // write for one view must not give the other view another object's flag or level.
  slot = Slot{};
  slot.object = object;
  return static_cast<KIV::uint32>(half.count++);
}

template <class Slot>
void BufferControllersManager::CountInHalfSlot(Half<Slot>& half, KIV::CObject3d* object) {
  CountInSlot(half.slots[half.count].object, object);
  half.held = std::max(half.held, half.count + 1);
}

template <class Slot>
void BufferControllersManager::FlipHalves(Half<Slot>& written, Half<Slot>& read) {
  for (int i = written.count; i < written.held; ++i) ReleaseSlot(written.slots[i].object);
  written.held = written.count;
  // An object kept here is held by the written half's slot until the next synchronisation at least,
  // so no object is let go later than when each half let all of its objects go at this point.
  for (int i = 0; i < read.count; ++i) {
    KIV::CObject3d*& object = read.slots[i].object;
    if (i >= written.count || written.slots[i].object != object) ReleaseSlot(object);
  }
  read.count = 0;
}

template <class Slot>
void BufferControllersManager::ReleaseHalf(Half<Slot>& half) {
  for (int i = 0; i < half.held; ++i) ReleaseSlot(half.slots[i].object);
  half.count = 0;
  half.held = 0;
}

KIV::uint32 BufferControllersManager::StoreLocalMatrix(KIV::CObject3d* object, KIV::uint32 hint,
                                                       const KIV::GMatrix& matrix) {
  if (object == nullptr) return BufferController::kNoSlot;
  const BufferLock held;
  return StoreLocalMatrix(held, object, hint, matrix);
}

KIV::uint32 BufferControllersManager::StoreLocalMatrix(const BufferLock&, KIV::CObject3d* object, KIV::uint32 hint,
                                                       const KIV::GMatrix& matrix) {
  if (object == nullptr) return BufferController::kNoSlot;
  const auto count = static_cast<KIV::uint32>(m_iMatrixCount);
  // The hint is this period's slot of the object, or mostly the next slot, which still counts the
  // object from the last period as the objects are stored in the same order every frame: taken here.
  if (hint <= count && hint < static_cast<KIV::uint32>(kMatrixSlots) && m_Matrices[hint].object == object) {
    if (hint == count) m_iMatrixCount = static_cast<int>(count) + 1;
    m_Matrices[hint].matrix = matrix;
    return hint;
  }
  // Any other new slot is taken in a function of its own, kept out of the hit path.
  return StoreInNewMatrixSlot(object, matrix);
}

KIV::uint32 BufferControllersManager::StoreInNewMatrixSlot(KIV::CObject3d* object, const KIV::GMatrix& matrix) {
  if (m_iMatrixCount >= kMatrixSlots) return Refused("matrix");
  const auto slot = static_cast<KIV::uint32>(m_iMatrixCount++);
  MatrixSlot& taken = m_Matrices[slot];
  // The objects are stored in the same order every frame: the slot mostly still counts this very
  // object from the last period (a counted slot is below the held mark), and the count is kept
  // rather than let go and taken again.
  if (taken.object != object) return CountInMatrixSlot(slot, object, matrix);
  taken.Occupy(object, matrix);
  return slot;
}

KIV::uint32 BufferControllersManager::CountInMatrixSlot(KIV::uint32 slot, KIV::CObject3d* object,
                                                        const KIV::GMatrix& matrix) {
  MatrixSlot& taken = m_Matrices[slot];
  CountInSlot(taken.object, object);
  m_iMatricesHeld = std::max(m_iMatricesHeld, static_cast<int>(slot) + 1);
  taken.Occupy(object, matrix);
  return slot;
}

KIV::uint32 BufferControllersManager::StoreLod(KIV::CObject3d* model, KIV::uint32 hint, KIV::int32 level, int view) {
  const BufferLock held;
  return StoreLod(held, model, hint, level, view);
}

KIV::uint32 BufferControllersManager::StoreLod(const BufferLock&, KIV::CObject3d* model, KIV::uint32 hint,
                                               KIV::int32 level, int view) {
  if (model == nullptr || view < 0 || view > 1) return hint;
  Half<LodSlot>& half = m_Lod[m_iLodWrite];
  const KIV::uint32 slot = TakeSlot(half, model, hint, "level-of-detail");
  if (slot != BufferController::kNoSlot) half.slots[slot].level[view] = level;
  return slot;
}

KIV::uint32 BufferControllersManager::StoreHidden(KIV::CObject3d* object, KIV::uint32 hint, KIV::uint8 hidden,
                                                  int view) {
  const BufferLock held;
  return StoreHidden(held, object, hint, hidden, view);
}

KIV::uint32 BufferControllersManager::StoreHidden(const BufferLock&, KIV::CObject3d* object, KIV::uint32 hint,
                                                  KIV::uint8 hidden, int view) {
  if (object == nullptr || view < 0 || view > 1) return hint;
  Half<HiddenSlot>& half = m_Hidden[m_iHiddenWrite];
  const KIV::uint32 slot = TakeSlot(half, object, hint, "hidden-flag");
  if (slot != BufferController::kNoSlot) half.slots[slot].hidden[view] = hidden;
  return slot;
}

template <class Fill>
KIV::uint32 BufferControllersManager::StorePaletteWith(KIV::CObject3d* object, KIV::uint32 hint, Fill&& fill) {
  if (object == nullptr) return BufferController::kNoSlot;
  auto* skin = static_cast<KIV::SkinController*>(object->GetControllerById(KIV::SkinController::kClassId));
  if (skin == nullptr) return hint;
  const BufferLock held;
  KIV::uint32 slot = hint;
  if (hint >= static_cast<KIV::uint32>(m_iPaletteCount) || m_Palettes[hint].skin != skin) {
    if (m_iPaletteCount >= kPaletteSlots) return Refused("skin palette");
    slot = static_cast<KIV::uint32>(m_iPaletteCount++);
    object->AddRef();
    ReleaseSlot(m_Palettes[slot].object);
    m_Palettes[slot].object = object;
    m_Palettes[slot].skin = skin;
  }
  fill(m_Palettes[slot].palette);
  return slot;
}

KIV::uint32 BufferControllersManager::StoreSkinPalette(KIV::CObject3d* object, KIV::uint32 hint,
                                                       const KIV::CGrowableArray<KIV::GMatrix>& palette) {
  return StorePaletteWith(object, hint, [&palette](std::vector<float>& stored) {
    const float* first = palette.Count() > 0 ? Floats(palette[0]) : nullptr;
    stored.assign(first, first + static_cast<size_t>(palette.Count()) * 16);
  });
}

KIV::uint32 BufferControllersManager::TakeSkinPalette(KIV::CObject3d* object, KIV::uint32 hint, std::vector<float>& floats) {
  return StorePaletteWith(object, hint, [&floats](std::vector<float>& stored) { stored.swap(floats); });
}

int BufferControllersManager::ApplyLodView(int view) {
  const int read = 1 - m_iLodWrite;
  if (view < 0 || view > 1) return read;
  if (m_iLastLodHalf == read && m_iLastLodView == view) return read;
  const Half<LodSlot>& half = m_Lod[read];
  for (int i = 0; i < half.count; ++i) {
    if (auto* model = KIV::CachedDynamicCast<KIV::CLODModel3d>(half.slots[i].object)) model->SetActiveLOD(half.slots[i].level[view]);
  }
  m_iLastLodHalf = read;
  m_iLastLodView = view;
  return read;
}

int BufferControllersManager::ApplyHiddenView(int view) {
  const int read = 1 - m_iHiddenWrite;
  if (view < 0 || view > 1) return read;
  if (m_iLastHiddenHalf == read && m_iLastHiddenView == view) return read;
  const Half<HiddenSlot>& half = m_Hidden[read];
  for (int i = 0; i < half.count; ++i) {
    KIV::CObject3d* object = half.slots[i].object;
    if (object == nullptr) continue;
    const KIV::uint32 flags = object->GetFlags();
    object->SetFlags(half.slots[i].hidden[view] != 0 ? flags | KIV::CObject3d::kFlagHidden
                                                     : flags & ~KIV::CObject3d::kFlagHidden);
  }
  m_iLastHiddenHalf = read;
  m_iLastHiddenView = view;
  return read;
}

namespace {
constexpr int kMatrixPrefetchAhead = 6;
}  // namespace

void BufferControllersManager::Synchronise() {
  const BufferLock held;
  // View 0 of what was drawn is what the objects keep between frames.
  if (m_iLastLodView != 0 || m_iLastLodHalf != 1 - m_iLodWrite) ApplyLodView(0);
  if (m_iLastHiddenView != 0 || m_iLastHiddenHalf != 1 - m_iHiddenWrite) ApplyHiddenView(0);

  FlipHalves(m_Lod[m_iLodWrite], m_Lod[1 - m_iLodWrite]);
  m_iLodWrite = 1 - m_iLodWrite;
  FlipHalves(m_Hidden[m_iHiddenWrite], m_Hidden[1 - m_iHiddenWrite]);
  m_iHiddenWrite = 1 - m_iHiddenWrite;

  const int matrices = m_iMatrixCount;
  // Each object takes the next change stamp in slot order, as one SetLocalMatrix after the other would.
  KIV::uint64 stamp = matrices > 0 ? KIV::CObject3d::TakeChangeStamps(static_cast<KIV::uint64>(matrices)) : 0;
  for (int i = 0; i < matrices; ++i) {
    // The objects lie all over memory: their lines are asked for a few slots ahead.
    if (i + kMatrixPrefetchAhead < matrices) {
      if (const KIV::CObject3d* ahead = m_Matrices[i + kMatrixPrefetchAhead].object) ahead->PrefetchLocalMatrixWrite();
    }
    const MatrixSlot& slot = m_Matrices[i];
    if (slot.object != nullptr) slot.object->SetLocalMatrix(Floats(slot.matrix), stamp++);
  }
  // This period's objects stay counted in their slots for the next one; the slots it left unused
  // let theirs go, so an object not stored for a whole period is not held past its synchronisation.
  for (int i = m_iMatrixCount; i < m_iMatricesHeld; ++i) ReleaseSlot(m_Matrices[i].object);
  m_iMatricesHeld = m_iMatrixCount;
  for (int i = 0; i < m_iPaletteCount; ++i) {
    PaletteSlot& slot = m_Palettes[i];
    if (slot.skin != nullptr) slot.skin->TakeSkinMatrixPalette(slot.palette);
    ReleaseSlot(slot.object);
    slot.skin = nullptr;
    slot.palette.clear();
  }
  m_iMatrixCount = 0;
  m_iPaletteCount = 0;
  m_bDropLogged = false;
}

void BufferControllersManager::ReleaseAll() {
  const BufferLock held;
  for (int i = 0; i < m_iMatricesHeld; ++i) ReleaseSlot(m_Matrices[i].object);
  m_iMatricesHeld = 0;
  m_iMatrixCount = 0;
  for (Half<LodSlot>& half : m_Lod) ReleaseHalf(half);
  for (Half<HiddenSlot>& half : m_Hidden) ReleaseHalf(half);
  for (int i = 0; i < m_iPaletteCount; ++i) {
    PaletteSlot& slot = m_Palettes[i];
    ReleaseSlot(slot.object);
    slot.skin = nullptr;
    slot.palette.clear();
  }
  m_iPaletteCount = 0;
  m_iLastLodHalf = m_iLastLodView = -1;
  m_iLastHiddenHalf = m_iLastHiddenView = -1;
  m_bDropLogged = false;
}

const KIV::GMatrix* BufferControllersManager::FindPendingMatrix(const KIV::CObject3d* object, KIV::uint32 hint) const {
  if (object == nullptr || hint >= static_cast<KIV::uint32>(m_iMatrixCount)) return nullptr;
  return m_Matrices[hint].object == object ? &m_Matrices[hint].matrix : nullptr;
}

// ---- free operations --------------------------------------------------------------------------------

BufferController* CreateBufferController(KIV::CObject3d* object) {
  if (object == nullptr) return nullptr;
  KIV::Controller* created = KIV::ControllerManager::Create(BufferController::kClassId);
  if (created == nullptr) return nullptr;
  object->SetController(created);
  created->Release();
  return GetBufferController(object);
}

BufferController* GetBufferController(const KIV::CObject3d* object) {
  return object != nullptr ? static_cast<BufferController*>(object->GetControllerById(BufferController::kClassId))
                           : nullptr;
}

BufferController* GetOrCreateBufferController(KIV::CObject3d* object) {
  BufferController* controller = GetBufferController(object);
  return controller != nullptr ? controller : CreateBufferController(object);
}

void HoldObject(KIV::CObject3d* object) {
  if (object != nullptr) object->AddRef();
}

bool HoldInstead(KIV::CObject3d*& held, KIV::CObject3d* taken) {
  if (taken == held) return false;
  HoldObject(taken);
  KIV::CObject3d* old = held;
  held = taken;
  KIV::SafeRelease(old);
  return true;
}

bool ControlledObject::HoldInstead(KIV::CObject3d* taken) {
  if (taken == object) return false;
  kept.For(taken);
  return GCLib::HoldInstead(object, taken);
}

void KeptBufferController::Keep(BufferController* controller) const {
  if (controller == m_controller) return;
  if (controller != nullptr) controller->AddRef();
  if (m_held != nullptr) m_held->Release();
  m_held = controller;
  m_controller = controller;
}

BufferController* KeptBufferController::Renew(KIV::CObject3d* object) const {
  Keep(GetOrCreateBufferController(object));
  return m_controller;
}

void StoreMatrix(BufferController* controller, const KIV::GMatrix& matrix) {
  if (controller == nullptr || controller->GetOwner() == nullptr) return;
  const BufferLock held;
  StoreMatrix(held, controller, matrix);
}

void UpdateObjectBufferController(const KIV::GMatrix& matrix, KIV::CObject3d* object) {
  StoreMatrix(GetOrCreateBufferController(object), matrix);
}

bool IsLodModelClass(KIV::uint32 classId) {
  return classId == KIV::CLODModel3d::kRuntimeClassId || classId == KIV::CLODModel3d::kClassId;
}

namespace {
[[gnu::always_inline]] inline void StoreLodOfModel(const BufferLock& held, KIV::CObject3d* object, KIV::int32 level,
                                                  int view) {
  if (BufferController* controller = GetOrCreateBufferController(object)) {
    controller->m_uiLodSlot = controller->GetManager()->StoreLod(held, object, controller->m_uiLodSlot, level, view);
  }
}

// Every level-of-detail model of the hierarchy, depth first down to depth 64, handed to `take`.
template <class Take>
void WalkLodModels(KIV::CObject3d* object, int depth, Take& take) {
  if (object == nullptr || depth > 64) return;
  if (IsLodModelClass(object->GetClassID())) take(object);
  for (int i = 0; i < object->GetChildCount(); ++i) {
    KIV::CObject3d* child = object->GetChildAt(i);
    // Most of a vehicle's objects are leaves: taken here, in the same order, without a call of their own.
    if (child != nullptr && child->GetChildCount() == 0 && depth < 64) {
      if (IsLodModelClass(child->GetClassID())) take(child);
    } else {
      WalkLodModels(child, depth + 1, take);
    }
  }
}
}  // namespace

void SetLodDeferred(KIV::CObject3d* object, KIV::int32 level, int view) {
  const BufferLock held;
  SetLodDeferred(held, object, level, view);
}

void SetLodDeferred(const BufferLock& held, KIV::CObject3d* object, KIV::int32 level, int view) {
  auto store = [&held, level, view](KIV::CObject3d* model) { StoreLodOfModel(held, model, level, view); };
  WalkLodModels(object, 0, store);
}

bool CollectLodModels(KIV::CObject3d* object, KIV::CGrowableArray<KIV::CObject3d*>& models) {
  models.Clear();
  bool whole = true;
  auto add = [&models, &whole](KIV::CObject3d* model) { whole = models.PushBack(model) && whole; };
  WalkLodModels(object, 0, add);
  return whole;
}

void SetLodDeferred(KIV::CObject3d* const* models, int count, KIV::int32 level, int view) {
  const BufferLock held;
  SetLodDeferred(held, models, count, level, view);
}

void SetLodDeferred(const BufferLock& held, KIV::CObject3d* const* models, int count, KIV::int32 level, int view) {
  for (int i = 0; i < count; ++i) StoreLodOfModel(held, models[i], level, view);
}

void SetHiddenDeferred(KIV::CObject3d* object, KIV::uint8 hidden, int view) {
  const BufferLock held;
  SetHiddenDeferred(held, object, hidden, view);
}

void SetHiddenDeferred(const BufferLock& held, KIV::CObject3d* object, KIV::uint8 hidden, int view) {
  SetHiddenDeferred(held, GetOrCreateBufferController(object), object, hidden, view);
}

void SetHiddenDeferred(BufferController* controller, KIV::CObject3d* object, KIV::uint8 hidden, int view) {
  const BufferLock held;
  SetHiddenDeferred(held, controller, object, hidden, view);
}

void SetHiddenDeferred(const BufferLock& held, BufferController* controller, KIV::CObject3d* object, KIV::uint8 hidden,
                       int view) {
  if (controller == nullptr) return;
  controller->m_uiHiddenSlot =
      controller->GetManager()->StoreHidden(held, object, controller->m_uiHiddenSlot, hidden, view);
}

void StoreSkinPalette(BufferController* controller, const KIV::CGrowableArray<KIV::GMatrix>& palette) {
  if (controller == nullptr || controller->GetOwner() == nullptr) return;
  controller->m_uiPaletteSlot =
      controller->GetManager()->StoreSkinPalette(controller->GetOwner(), controller->m_uiPaletteSlot, palette);
}

void TakeSkinPalette(BufferController* controller, std::vector<float>& floats) {
  if (controller == nullptr || controller->GetOwner() == nullptr) return;
  controller->m_uiPaletteSlot =
      controller->GetManager()->TakeSkinPalette(controller->GetOwner(), controller->m_uiPaletteSlot, floats);
}

namespace {
// The game registers its own controller under the animation's id (deformable objects): only an
// engine animation has a matrix to answer.
const KIV::AnimationController* EngineAnimation(const KIV::CObject3d* object) {
  return dynamic_cast<KIV::AnimationController*>(object->GetControllerById(KIV::AnimationController::kClassId));
}

// The matrix the object's world is built from this frame: its pending one, else its own. Pointed
// at, not copied: a rider's arm walks a dozen of them for every bone it places.
const float* PendingOrOwn(const KIV::CObject3d* object, const BufferControllersManager& manager) {
  const BufferController* controller = GetBufferController(object);
  const KIV::GMatrix* pending = controller != nullptr ? manager.FindPendingMatrix(object, controller->m_uiMatrixSlot) : nullptr;
  return pending != nullptr ? &pending->m[0][0] : object->GetLocalMatrix();
}

// The animation's matrix, else the pending one, else the object's own; the identity for no object.
// A pending matrix is read only under the buffers' lock.
const float* AnsweredMatrixFloats(const KIV::CObject3d* object) {
  if (object == nullptr) return &KIV::GMatrix::IDENTITY.m[0][0];
  if (const KIV::AnimationController* animation = EngineAnimation(object)) return animation->GetMatrix();
  return PendingOrOwn(object, *BufferControllersManager::GetInstance());
}
}  // namespace

KIV::GMatrix GetObjectWorldMatrix(const KIV::CObject3d* object) {
  if (object == nullptr) return FromFloats(&KIV::GMatrix::IDENTITY.m[0][0]);
  // Without a buffer controller the object has no pending matrix: no lock to take.
  if (GetBufferController(object) == nullptr) {
    const KIV::AnimationController* animation = EngineAnimation(object);
    return FromFloats(animation != nullptr ? animation->GetMatrix() : object->GetLocalMatrix());
  }
  const BufferLock held;  // the pending matrices are the buffers'
  return GetObjectWorldMatrix(held, object);
}

KIV::GMatrix GetObjectWorldMatrix(const BufferLock& held, const KIV::CObject3d* object) {
  return FromFloats(GetObjectWorldMatrixFloats(held, object));
}

const float* GetObjectWorldMatrixFloats(const BufferLock&, const KIV::CObject3d* object) {
  return AnsweredMatrixFloats(object);
}


void ComputeWorldRows(float* rows, const KIV::CObject3d* object, int first, int count) {
  if (first < 0 || count <= 0 || first + count > 4) return;
  if (object == nullptr) {
    std::memcpy(rows, &KIV::GMatrix::IDENTITY.m[first][0], sizeof(float) * 4 * count);
    return;
  }
  const BufferLock held;
  ComputeWorldRows(held, rows, object, first, count);
}

namespace {
#ifdef KIV_ROW_PRODUCT_WIDE
// Asked once; read as false before it is set, which picks the plain registers: the same bits.
const bool g_wideWorldRows = KIV::WideRowsAvailable();
#endif

// The product of `count` rows of the first matrix from `first` on by each matrix `next` gives until it
// gives none, for a fixed number of rows. The rows stay in registers from one product to the next
// instead of going through memory, and each row times each matrix is the RowTimes sequence that
// RowProduct4x4Rows makes: the same bits as storing and loading them at every step.
template <int kCount, class Next>
void ProductRowsNarrow(float* rows, const float* from, Next next) {
#ifdef KIV_ROW_PRODUCT_SSE
  __m128 r[kCount];
#pragma GCC unroll 4
  for (int k = 0; k < kCount; ++k) r[k] = _mm_loadu_ps(from + 4 * k);
  for (const float* up = next(); up != nullptr; up = next()) {
    const __m128 b0 = _mm_loadu_ps(up), b1 = _mm_loadu_ps(up + 4), b2 = _mm_loadu_ps(up + 8), b3 = _mm_loadu_ps(up + 12);
#pragma GCC unroll 4
    for (int k = 0; k < kCount; ++k) r[k] = KIV::RowTimes(r[k], b0, b1, b2, b3);
  }
#pragma GCC unroll 4
  for (int k = 0; k < kCount; ++k) _mm_storeu_ps(rows + 4 * k, r[k]);
#else
  std::memcpy(rows, from, sizeof(float) * 4 * kCount);
  for (const float* up = next(); up != nullptr; up = next()) KIV::RowProduct4x4Rows(rows, up, rows, kCount);
#endif
}

#ifdef KIV_ROW_PRODUCT_WIDE
// The same with two rows a register (an odd last row in a plain one), only where g_wideWorldRows: each lane
// summed from the left with the same multiplies and adds (TwoRowsTimes), so the same bits again. `next`
// is taken by value, its walk kept in registers (this cannot be inlined into its callers).
template <int kCount, class Next>
[[gnu::target("avx")]] void ProductRowsWide(float* rows, const float* from, Next next) {
  static_assert(kCount >= 2 && kCount <= 4);
  constexpr int kPairs = kCount / 2;
  constexpr bool kOdd = kCount % 2 != 0;
  __m256 pairs[kPairs];
#pragma GCC unroll 2
  for (int p = 0; p < kPairs; ++p) pairs[p] = _mm256_loadu_ps(from + 8 * p);
  __m128 odd = kOdd ? _mm_loadu_ps(from + 8 * kPairs) : _mm_setzero_ps();
  for (const float* up = next(); up != nullptr; up = next()) {
    const __m128 b0 = _mm_loadu_ps(up), b1 = _mm_loadu_ps(up + 4), b2 = _mm_loadu_ps(up + 8), b3 = _mm_loadu_ps(up + 12);
    const __m256 w0 = _mm256_set_m128(b0, b0), w1 = _mm256_set_m128(b1, b1), w2 = _mm256_set_m128(b2, b2),
                 w3 = _mm256_set_m128(b3, b3);
#pragma GCC unroll 2
    for (int p = 0; p < kPairs; ++p) pairs[p] = KIV::TwoRowsTimes(pairs[p], w0, w1, w2, w3);
    if constexpr (kOdd) odd = KIV::RowTimes(odd, b0, b1, b2, b3);
  }
#pragma GCC unroll 2
  for (int p = 0; p < kPairs; ++p) _mm256_storeu_ps(rows + 8 * p, pairs[p]);
  if constexpr (kOdd) _mm_storeu_ps(rows + 8 * kPairs, odd);
}
#endif

template <class Next>
void ProductRows(float* rows, const float* matrix, int first, int count, Next next) {
  const float* from = matrix + 4 * first;
#ifdef KIV_ROW_PRODUCT_WIDE
  if (g_wideWorldRows && count >= 2) {
    switch (count) {
      case 2: ProductRowsWide<2>(rows, from, next); break;
      case 3: ProductRowsWide<3>(rows, from, next); break;
      default: ProductRowsWide<4>(rows, from, next); break;
    }
    return;
  }
#endif
  switch (count) {
    case 1: ProductRowsNarrow<1>(rows, from, next); break;
    case 2: ProductRowsNarrow<2>(rows, from, next); break;
    case 3: ProductRowsNarrow<3>(rows, from, next); break;
    default: ProductRowsNarrow<4>(rows, from, next); break;
  }
}
}  // namespace

void ComputeWorldRows(const BufferLock&, float* rows, const KIV::CObject3d* object, int first, int count) {
  if (first < 0 || count <= 0 || first + count > 4) return;
  if (object == nullptr) {
    std::memcpy(rows, &KIV::GMatrix::IDENTITY.m[first][0], sizeof(float) * 4 * count);
    return;
  }
  const BufferControllersManager& manager = *BufferControllersManager::GetInstance();
  // The walk's place is the step's own (a copy goes down to the products): none of it goes through memory.
  ProductRows(rows, PendingOrOwn(object, manager), first, count,
              [&manager, up = object, depth = 0]() mutable -> const float* {
                up = up->GetParent();
                if (up == nullptr || depth++ >= 256) return nullptr;
                return PendingOrOwn(up, manager);
              });
}

WorldChain::WorldChain(const BufferLock&, const KIV::CObject3d* object) {
  const BufferControllersManager& manager = *BufferControllersManager::GetInstance();
  for (const KIV::CObject3d* at = object; at != nullptr && m_length < kMaxLength; at = at->GetParent()) {
    m_objects[m_length] = at;
    m_matrices[m_length] = PendingOrOwn(at, manager);
    ++m_length;
  }
  // The walk takes the object and at most 256 ancestors: a chain of that length or less is the whole
  // walk of each of its objects.
  m_complete = m_length > 0 && m_length < kMaxLength;
}

int WorldChain::Find(const KIV::CObject3d* object) const {
  if (!m_complete || object == nullptr) return -1;
  for (int i = 0; i < m_length; ++i) {
    if (m_objects[i] == object) return i;
  }
  return -1;
}

void WorldChain::Rows(const BufferLock& held, const KIV::CObject3d* object, float* rows, int first, int count) const {
  const int at = Find(object);
  if (at < 0) {
    ComputeWorldRows(held, rows, object, first, count);
    return;
  }
  if (first < 0 || count <= 0 || first + count > 4) return;
  ProductRows(rows, m_matrices[at], first, count,
              [next = m_matrices + at + 1, end = m_matrices + m_length]() mutable -> const float* {
                return next < end ? *next++ : nullptr;
              });
}

#ifdef KIV_ROW_PRODUCT_WIDE
namespace {
// Three leading translations, only where g_wideWorldRows: the first two rows a register from the
// third matrix on, where both are multiplied, the third in a plain one from the fourth on. Each lane
// is summed from the left with the same multiplies and adds (TwoRowsTimes, RowTimes), so the same bits.
[[gnu::target("avx")]] void LeadingThreeWide(const float* const* matrices, int length, float* rows) {
  const float* second = matrices[1];
  const __m128 first = KIV::RowTimes(_mm_loadu_ps(matrices[0] + 12), _mm_loadu_ps(second), _mm_loadu_ps(second + 4),
                                     _mm_loadu_ps(second + 8), _mm_loadu_ps(second + 12));
  __m256 pair = _mm256_set_m128(_mm_loadu_ps(second + 12), first);
  __m128 third = _mm_loadu_ps(matrices[2] + 12);
  for (int i = 2; i < length; ++i) {
    const float* up = matrices[i];
    const __m256 w0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(up));
    const __m256 w1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(up + 4));
    const __m256 w2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(up + 8));
    const __m256 w3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(up + 12));
    pair = KIV::TwoRowsTimes(pair, w0, w1, w2, w3);
    if (i > 2) {
      third = KIV::RowTimes(third, _mm256_castps256_ps128(w0), _mm256_castps256_ps128(w1), _mm256_castps256_ps128(w2),
                            _mm256_castps256_ps128(w3));
    }
  }
  _mm_storeu_ps(rows, _mm256_castps256_ps128(pair));
  _mm_storeu_ps(rows + 4, _mm256_extractf128_ps(pair, 1));
  _mm_storeu_ps(rows + 8, third);
}
}  // namespace
#endif

bool WorldChain::LeadingTranslations(int count, float* rows) const {
  if (!m_complete || count < 1 || count > 3 || m_length < count) return false;
#ifdef KIV_ROW_PRODUCT_WIDE
  if (g_wideWorldRows && count == 3) {
    LeadingThreeWide(m_matrices, m_length, rows);
    return true;
  }
#endif
  // Object k's row is multiplied by the matrices above its own, as its walk multiplies it: each matrix
  // of the chain takes every row of the objects below it, with the one-row product of that walk.
#ifdef KIV_ROW_PRODUCT_SSE
  __m128 r[3];
  for (int k = 0; k < count; ++k) r[k] = _mm_loadu_ps(m_matrices[k] + 12);
  for (int i = 1; i < m_length; ++i) {
    const float* up = m_matrices[i];
    const __m128 b0 = _mm_loadu_ps(up), b1 = _mm_loadu_ps(up + 4), b2 = _mm_loadu_ps(up + 8), b3 = _mm_loadu_ps(up + 12);
    const int below = i < count ? i : count;
    for (int k = 0; k < below; ++k) r[k] = KIV::RowTimes(r[k], b0, b1, b2, b3);
  }
  for (int k = 0; k < count; ++k) _mm_storeu_ps(rows + 4 * k, r[k]);
#else
  for (int k = 0; k < count; ++k) {
    std::memcpy(rows + 4 * k, m_matrices[k] + 12, sizeof(float) * 4);
    for (int i = k + 1; i < m_length; ++i) KIV::RowProduct4x4Rows(rows + 4 * k, m_matrices[i], rows + 4 * k, 1);
  }
#endif
  return true;
}

// All four rows: each element summed in the order of GMatrix::Multiply.
void ComputeWorldMatrix(KIV::GMatrix& out, const KIV::CObject3d* object) { ComputeWorldRows(&out.m[0][0], object, 0, 4); }
void ComputeWorldMatrix(const BufferLock& held, KIV::GMatrix& out, const KIV::CObject3d* object) {
  ComputeWorldRows(held, &out.m[0][0], object, 0, 4);
}

}  // namespace GCLib
