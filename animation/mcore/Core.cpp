/*
 * Creates, hands out and destroys the process-wide services held by one CoreObject, and implements
 * the string-id pool, the id generator and the axis converter among them. Initialize builds the
 * object and publishes it through g_core; the accessors answer null before that and after
 * Shutdown. Texts enter the pool through GenerateStringId and are read back by id, singly or in
 * runs through StringIdReader. The random state lies outside the object, so draws work without
 * Initialize. CoordinateSystemConverter::Set fixes the matrix, axis order and flags that the
 * Convert methods then apply to arrays in place.
 */
#include "animation/mcore/Core.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "animation/attributes/Attribute.h"
#include "animation/mcore/Log.h"

namespace MCore {
namespace {

// The core object: owns the base library's services (memory category 18).
struct CoreObject {
  MCORE_MEMORYOBJECTCATEGORY(18)
  CoordinateSystemConverter* coordinateSystem = nullptr;
  LogManager* logManager = nullptr;
  UniqueIdGenerator* idGenerator = nullptr;
  StringIdPool* stringIdPool = nullptr;
  AttributeFactory* attributeFactory = nullptr;
  void* scratchBuffer = nullptr;
};

CoreObject* g_core = nullptr;
// Each draw installs the successor of the state it read by a compare-exchange, retried from the
// newer state when another draw got in between, so draws on several threads take the states one
// after another, each once, as they did under a lock.
std::atomic<uint32_t> g_randomState{1};

// Gives the look-ups something lasting to refer to when an id is out of range; a temporary would
// leave the caller with a dangling reference.
const String& EmptyString() {
  static const String empty;
  return empty;
}

}  // namespace

bool Initialize(AllocateHook allocate, ReallocateHook reallocate, FreeHook free) {
  if (g_core) {
    return true;
  }
  // The hooks go in before the first Allocate, since a block has to be released by the free that
  // matches the hook it came from.
  InstallHooks(allocate, reallocate, free);
  CoreObject* core = new CoreObject();
  core->coordinateSystem = new CoordinateSystemConverter();
  core->logManager = new LogManager();
  core->idGenerator = new UniqueIdGenerator();
  core->stringIdPool = new StringIdPool();
  core->attributeFactory = new AttributeFactory();
  core->attributeFactory->RegisterStandardTypes();
  core->scratchBuffer = Allocate(1024 * 1024, 33, 16);
  // Published last: while the services are being built the accessors still answer null, so a kit
  // log message sent meanwhile is dropped.
  g_core = core;
  SeedRandom(1);
  return true;
}

void Shutdown() {
  CoreObject* core = g_core;
  if (!core) {
    return;
  }
  // Cleared before anything is deleted, so a destructor that calls an accessor or logs gets null
  // instead of a half-destroyed service.
  g_core = nullptr;
  Free(core->scratchBuffer);
  delete core->attributeFactory;
  delete core->stringIdPool;
  delete core->idGenerator;
  delete core->logManager;
  delete core->coordinateSystem;
  delete core;
}

bool IsInitialized() { return g_core != nullptr; }

AttributeFactory* GetAttributeFactory() { return g_core ? g_core->attributeFactory : nullptr; }

// The standard generator's recurrence: the kit's draws keep one sequence for the whole process.
void SeedRandom(uint32_t seed) { g_randomState.store(seed, std::memory_order_relaxed); }

uint32_t GetRandom() {
  uint32_t state = g_randomState.load(std::memory_order_relaxed);
  uint32_t next = 0;
  do {
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 1103527590, and the
    // draw returned is 1103527590 / 65536 = 16838.
    next = state * 1103515245u + 12345u;
  } while (!g_randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return (next / 65536u) % 32768u;
}

LogManager* GetLogManager() { return g_core ? g_core->logManager : nullptr; }
StringIdPool* GetStringIdPool() { return g_core ? g_core->stringIdPool : nullptr; }
UniqueIdGenerator* GetIdGenerator() { return g_core ? g_core->idGenerator : nullptr; }
CoordinateSystemConverter* GetCoordinateSystem() { return g_core ? g_core->coordinateSystem : nullptr; }

void SetCoordinateSystem(const Vector3& right, const Vector3& up, const Vector3& forward, uint32_t index0,
                         uint32_t index1, uint32_t index2) {
  if (g_core) {
    g_core->coordinateSystem->Set(right, up, forward, index0, index1, index2);
  }
}

int32_t GenerateStringId(const char* text) {
  if (!text || !g_core) {
    return -1;
  }
  return static_cast<int32_t>(g_core->stringIdPool->GenerateIdForString(text));
}

const char* GetStringById(int32_t id) {
  if (id < 0 || !g_core) {
    return "";
  }
  return g_core->stringIdPool->GetText(static_cast<uint32_t>(id));
}

// ---------------------------------------------------------------------------------------------

StringIdPool::StringIdPool() : m_strings(23) {
  m_strings.Reserve(1000);
  // Claims id 0 for the empty text while the pool has no other entry; the failure return of
  // GenerateIdForString relies on it.
  GenerateIdForString("");
}

StringIdPool::~StringIdPool() {
  for (String* s : m_strings) {
    // The texts were built by placement new in blocks from Allocate, so each needs its destructor
    // called and then Free, not delete.
    s->~String();
    Free(s);
  }
}

uint32_t StringIdPool::GenerateIdForString(const char* text) {
  const char* t = text ? text : "";
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (const auto found = m_ids.find(std::string_view(t)); found != m_ids.end()) {
    return found->second;
  }
  void* block = Allocate(sizeof(String), 23);
  if (block == nullptr) {
    return 0;  // no room for the text: it reads as the empty text
  }
  String* stored = new (block) String(t);
  m_strings.Add(stored);
  const uint32_t id = m_strings.GetLength() - 1;
  // Keyed by the text as stored: a copy that came out shorter (or empty) is found under what it reads.
  m_ids.emplace(std::string_view(stored->AsChar()), id);
  return id;
}

const String& StringIdPool::GetString(uint32_t id) const {
  // The reference stays valid after the lock is released: the array holds pointers, so its growth
  // moves no String, and texts go only with the pool.
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return id < m_strings.GetLength() ? *m_strings[id] : EmptyString();
}

StringIdReader::StringIdReader() : m_pool(g_core ? g_core->stringIdPool : nullptr) {
  if (m_pool) {
    // Held until the reader is destroyed. The mutex is recursive, so the same thread may still use
    // the pool meanwhile, while other threads wait. The reader must be gone before Shutdown
    // deletes the pool.
    m_lock = std::unique_lock<std::recursive_mutex>(m_pool->m_mutex);
  }
}

const char* StringIdReader::Get(int32_t id) const {
  if (id < 0 || !m_pool) {
    return "";
  }
  const uint32_t i = static_cast<uint32_t>(id);
  return i < m_pool->m_strings.GetLength() ? m_pool->m_strings[i]->AsChar() : EmptyString().AsChar();
}

uint32_t UniqueIdGenerator::GenerateUniqueId() {
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return m_next++;
}

// ---------------------------------------------------------------------------------------------

CoordinateSystemConverter::CoordinateSystemConverter() = default;

void CoordinateSystemConverter::Set(const Vector3& right, const Vector3& up, const Vector3& forward,
                                    uint32_t index0, uint32_t index1, uint32_t index2) {
  // Leaves the fourth row at 0 0 0 1, so TransformPoint adds no translation to positions or to the
  // vector parts of quaternions.
  m_matrix.Identity();
  m_matrix.SetRow(0, right);
  m_matrix.SetRow(1, up);
  m_matrix.SetRow(2, forward);
  m_inverse = m_matrix.Inversed();
  // An index above 2 falls back to its own position, which keeps Permute within x, y and z.
  m_axes[0] = index0 < 3 ? index0 : 0;
  m_axes[1] = index1 < 3 ? index1 : 1;
  m_axes[2] = index2 < 3 ? index2 : 2;
  m_isIdentity = m_matrix.IsNear(Matrix(), 1e-6f);
  // The sign of the triple product tells a mirrored set of axes: right (1,0,0), up (0,1,0) and
  // forward (0,0,1) give 1, while forward (0,0,-1) gives -1 and sets the flag.
  m_flipsHandedness = right.Cross(up).Dot(forward) <= 0.0f;
}

Vector3 CoordinateSystemConverter::Permute(const Vector3& v) const {
  // With axes 0, 2, 1 the vector (1, 2, 3) becomes (1, 3, 2).
  return {v[static_cast<int>(m_axes[0])], v[static_cast<int>(m_axes[1])], v[static_cast<int>(m_axes[2])]};
}

void CoordinateSystemConverter::ConvertPositions(Vector3* vectors, uint32_t count) const {
  if (m_isIdentity) {
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    vectors[i] = m_matrix.TransformPoint(vectors[i]);
  }
}

void CoordinateSystemConverter::ConvertScales(Vector3* vectors, uint32_t count) const {
  if (m_isIdentity) {
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Scales only change places; the matrix could turn a size negative on a mirrored axis.
    vectors[i] = Permute(vectors[i]);
  }
}

void CoordinateSystemConverter::ConvertEulerAngles(Vector3* vectors, uint32_t count) const {
  ConvertScales(vectors, count);
}

void CoordinateSystemConverter::ConvertQuaternions(Quaternion* quaternions, uint32_t count) const {
  if (m_isIdentity) {
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const Vector3 v = m_matrix.TransformPoint({quaternions[i].x, quaternions[i].y, quaternions[i].z});
    quaternions[i].x = v.x;
    quaternions[i].y = v.y;
    quaternions[i].z = v.z;
    // Mirroring reverses the sense of a rotation. (v, -w) is the same rotation as (-v, w), so
    // negating w is enough.
    if (m_flipsHandedness) {
      quaternions[i].w = -quaternions[i].w;
    }
  }
}

void CoordinateSystemConverter::Convert16BitQuaternions(int16_t* quaternions, uint32_t count) const {
  if (m_isIdentity) {
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The count is in quaternions, not in 16-bit values: quaternion 2 starts at element 8.
    int16_t* q = quaternions + i * 4;
    const Vector3 v = m_matrix.TransformPoint({static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])});
    q[0] = static_cast<int16_t>(v.x);
    q[1] = static_cast<int16_t>(v.y);
    q[2] = static_cast<int16_t>(v.z);
    if (m_flipsHandedness) {
      q[3] = static_cast<int16_t>(-q[3]);
    }
  }
}

void CoordinateSystemConverter::ConvertMatrices(Matrix* matrices, uint32_t count) const {
  if (m_isIdentity) {
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    matrices[i] = matrices[i] * m_matrix;
  }
}

}  // namespace MCore
