#pragma once
// The base library's core objects: the string-id pool, the unique-id generator and the global
// coordinate-system converter. Reachable from anywhere in the kit between Initialize and Shutdown.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/String.h"

namespace MCore {

// Texts by 32-bit id. Id 0 is the empty text; ids are never removed. An object without a name keeps
// -1, which reads as the empty text.
class StringIdPool {
 public:
  MCORE_MEMORYOBJECTCATEGORY(23)
  StringIdPool();
  ~StringIdPool();
  // The id of the first stored text equal to this one (letter case significant), else a new id.
  uint32_t GenerateIdForString(const char* text);
  const String& GetString(uint32_t id) const;
  const char* GetText(uint32_t id) const { return GetString(id).AsChar(); }
  uint32_t GetNumStrings() const { return m_strings.GetLength(); }

 private:
  friend class StringIdReader;
  Array<String*> m_strings;
  // Each stored text (viewed in its own storage, which never moves) to its id: a text is stored once,
  // so this is the id the search through m_strings would find.
  std::unordered_map<std::string_view, uint32_t> m_ids;
  mutable std::recursive_mutex m_mutex;
};

// The texts GetStringById answers, for a run of look-ups under one hold of the pool's lock (a search
// through a skeleton's node names) instead of a lock per text.
class StringIdReader {
 public:
  StringIdReader();
  StringIdReader(const StringIdReader&) = delete;
  StringIdReader& operator=(const StringIdReader&) = delete;
  const char* Get(int32_t id) const;

 private:
  const StringIdPool* m_pool;
  std::unique_lock<std::recursive_mutex> m_lock;
};

class UniqueIdGenerator {
 public:
  MCORE_MEMORYOBJECTCATEGORY(23)
  // The next number, from 0; distinct under threads.
  uint32_t GenerateUniqueId();

 private:
  uint32_t m_next = 0;
  std::recursive_mutex m_mutex;
};

class CoordinateSystemConverter {
 public:
  MCORE_MEMORYOBJECTCATEGORY(17)
  CoordinateSystemConverter();
  void Set(const Vector3& right, const Vector3& up, const Vector3& forward, uint32_t index0, uint32_t index1,
           uint32_t index2);
  bool IsIdentity() const { return m_isIdentity; }
  bool FlipsHandedness() const { return m_flipsHandedness; }
  const Matrix& GetMatrix() const { return m_matrix; }
  const Matrix& GetInverseMatrix() const { return m_inverse; }
  uint32_t GetAxisIndex(uint32_t i) const { return m_axes[i]; }
  // The up axis of the ground plane (second axis index; Y by default).
  uint32_t GetUpIndex() const { return m_axes[1]; }

  void ConvertPositions(Vector3* vectors, uint32_t count) const;
  void ConvertScales(Vector3* vectors, uint32_t count) const;
  void ConvertEulerAngles(Vector3* vectors, uint32_t count) const;
  void ConvertQuaternions(Quaternion* quaternions, uint32_t count) const;
  void Convert16BitQuaternions(int16_t* quaternions, uint32_t count) const;  // 4 components each
  void ConvertMatrices(Matrix* matrices, uint32_t count) const;

 private:
  Vector3 Permute(const Vector3& v) const;

  Matrix m_matrix;
  Matrix m_inverse;
  uint32_t m_axes[3] = {0, 1, 2};
  bool m_isIdentity = true;
  bool m_flipsHandedness = false;
};

// Null while the base library is down.
StringIdPool* GetStringIdPool();
UniqueIdGenerator* GetIdGenerator();
CoordinateSystemConverter* GetCoordinateSystem();
void SetCoordinateSystem(const Vector3& right, const Vector3& up, const Vector3& forward, uint32_t index0,
                         uint32_t index1, uint32_t index2);

// Shortcuts over the pool: the id of a text (-1 for null), the text of an id ("" for -1).
int32_t GenerateStringId(const char* text);
const char* GetStringById(int32_t id);

// The kit's random draws, 0..32767, from one generator seeded at Initialize.
uint32_t GetRandom();
void SeedRandom(uint32_t seed);

// Called by Initialize only.
void InstallHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free);

}  // namespace MCore
