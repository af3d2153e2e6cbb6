// The kit's base library: allocator hooks and categories, arrays, strings, ids, log, coordinates.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "animation/attributes/Attributes.h"
#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Matrix.h"
#include "support/SampleActors.h"

namespace {

using AnimKitSamples::KitScope;

// The hooks are plain functions with no argument for a context, so their counts have to be
// globals. They outlive a test, which is why the test sets them to zero before installing the
// hooks.
size_t g_hookAllocations = 0;
size_t g_hookFrees = 0;
// Counts calls, not bytes, and counts before malloc answers. Together with CountingFree this lets
// a test compare blocks handed out with blocks given back.
void* CountingAllocate(size_t size) {
  ++g_hookAllocations;
  return std::malloc(size);
}
void CountingFree(void* block) {
  ++g_hookFrees;
  std::free(block);
}

TEST(MCoreInitialize, InstalledHooksServeEveryBlockAndASecondInitializeKeepsThem) {
  // The hooks are taken by the first Initialize alone, so a core left running by an earlier test
  // would make the counts below meaningless.
  ASSERT_FALSE(MCore::IsInitialized());
  g_hookAllocations = g_hookFrees = 0;
  ASSERT_TRUE(MCore::Initialize(CountingAllocate, nullptr, CountingFree));
  // The pool's address serves as the witness: if the second Initialize built the core anew, the
  // pointer compared below would probably differ.
  MCore::StringIdPool* pool = MCore::GetStringIdPool();
  EXPECT_TRUE(MCore::Initialize());  // keeps the first set-up
  EXPECT_EQ(MCore::GetStringIdPool(), pool);
  const size_t before = g_hookAllocations;
  void* block = MCore::Allocate(100, 77);
  // One Allocate makes exactly one call to the hook, so no block is split or served from
  // elsewhere.
  EXPECT_EQ(g_hookAllocations, before + 1);
  MCore::Free(block);
  // One Shutdown ends the core although Initialize was called twice: the calls are not counted.
  // The totals are compared after it because the core's own objects hold blocks until then.
  MCore::Shutdown();
  EXPECT_FALSE(MCore::IsInitialized());
  EXPECT_EQ(MCore::GetLogManager(), nullptr);
  EXPECT_EQ(g_hookAllocations, g_hookFrees);  // the core objects went back through the free hook
}

// Switches RefusingAllocate between serving and refusing while the core runs. It starts off,
// because Initialize itself needs blocks.
bool g_refuseBlocks = false;
void* RefusingAllocate(size_t size) { return g_refuseBlocks ? nullptr : std::malloc(size); }

TEST(MCoreInitialize, RefusedBlocksMakeCreationGiveNullAndTextsReadEmpty) {
  ASSERT_FALSE(MCore::IsInitialized());
  ASSERT_TRUE(MCore::Initialize(RefusingAllocate, nullptr, std::free));
  g_refuseBlocks = true;
  EXPECT_EQ(MCore::CreateAttributeFloat(1.5f), nullptr);
  EXPECT_EQ(MCore::CreateAttributeString("lean"), nullptr);
  // An ordinary new would throw. Getting null relies on an operator new that does not throw, for
  // which the language skips the constructor when no block comes back.
  EXPECT_EQ(new MCore::AttributeSet(), nullptr);
  // The text could not be stored, so the id is 0, that of the empty text, and not -1, which stands
  // for a null text.
  EXPECT_EQ(MCore::GenerateStringId("never stored"), 0);  // reads as the empty text
  g_refuseBlocks = false;
  // Once blocks are served again, creation and the string pool work as before: the refusals left
  // nothing behind that blocks later calls.
  MCore::AttributeFloat* value = MCore::CreateAttributeFloat(1.5f);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetValue(), 1.5f);
  delete value;
  EXPECT_STREQ(MCore::GetStringById(MCore::GenerateStringId("stored")), "stored");
  MCore::Shutdown();
}

TEST(MCoreMemory, CategoriesCountLiveBlocksAndAlignmentHoldsOnReallocation) {
  KitScope kit;
  // Figures are taken before the first block so that the checks can compare differences and do not
  // depend on what the category held earlier.
  const MCore::CategoryStats before = MCore::GetCategoryStats(9001);
  void* block = MCore::Allocate(40, 9001, 32);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  // Marks the last byte of the 40-byte block. Finding it after the growth to 5000 shows that the
  // old content was copied to its full length.
  static_cast<char*>(block)[39] = 'z';
  block = MCore::Reallocate(block, 5000, 9001, 32);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  EXPECT_EQ(static_cast<char*>(block)[39], 'z');
  EXPECT_EQ(MCore::GetBlockCategory(block), 9001);
  MCore::CategoryStats now = MCore::GetCategoryStats(9001);
  // The reallocated block counts once and with its new size: 5000 bytes, not 5040, and one block,
  // not two. The sizes are those asked for, without any extra spent on alignment.
  EXPECT_EQ(now.bytesInUse - before.bytesInUse, 5000u);
  EXPECT_EQ(now.blocksInUse - before.blocksInUse, 1u);
  EXPECT_EQ(now.largestAlignment, 32u);
  MCore::Free(block);
  now = MCore::GetCategoryStats(9001);
  EXPECT_EQ(now.blocksInUse, before.blocksInUse);
  EXPECT_EQ(now.bytesInUse, before.bytesInUse);
}

TEST(MCoreArray, KeepsItsCategoryForEveryGrowthAndCopy) {
  KitScope kit;
  MCore::Array<int> values(9002);
  for (int i = 0; i < 100; ++i) {
    values.Add(i);
  }
  EXPECT_EQ(MCore::GetBlockCategory(values.GetPtr()), 9002);
  // Length by step: 100 values, 101 after the insert, 100 after Remove and 99 after
  // RemoveValue(99). Remove takes an index: after the insert, index 50 holds the value 49.
  // RemoveValue takes a value and answers false when it is not there.
  values.Insert(0, -1);
  values.Remove(50);
  EXPECT_TRUE(values.RemoveValue(99));
  EXPECT_FALSE(values.RemoveValue(1000));
  EXPECT_EQ(values.GetLength(), 99u);
  EXPECT_EQ(values[0], -1);
  MCore::Array<int> copy;
  // The target was built without a category and takes over that of its source.
  copy.CopyFrom(values);
  EXPECT_EQ(copy.GetMemoryCategory(), 9002);
  EXPECT_EQ(MCore::GetBlockCategory(copy.GetPtr()), 9002);
  values.Reserve(0);  // with elements left the storage stays
  EXPECT_EQ(values.GetLength(), 99u);
  values.Free();
  EXPECT_EQ(values.GetPtr(), nullptr);
  // Free gave back the block of values, so the one still counted belongs to copy.
  EXPECT_EQ(MCore::GetCategoryStats(9002).blocksInUse, 1u);
}

TEST(MCoreStringIdPool, EmptyTextIsIdZeroAndLetterCaseMatters) {
  KitScope kit;
  MCore::StringIdPool* pool = MCore::GetStringIdPool();
  EXPECT_EQ(pool->GenerateIdForString(""), 0u);
  // The pool gives null the id 0 like the empty text, while MCore::GenerateStringId answers -1 for
  // it. Both ids read back as "", and so does an id far beyond the stored ones.
  EXPECT_EQ(pool->GenerateIdForString(nullptr), 0u);
  const uint32_t a = pool->GenerateIdForString("Head");
  EXPECT_EQ(pool->GenerateIdForString("Head"), a);
  EXPECT_NE(pool->GenerateIdForString("head"), a);
  EXPECT_STREQ(pool->GetText(a), "Head");
  EXPECT_STREQ(MCore::GetStringById(-1), "");
  EXPECT_EQ(MCore::GenerateStringId(nullptr), -1);
  EXPECT_STREQ(pool->GetText(1000000), "");
}

// Ids come from an index over the stored texts: texts that share a beginning stay apart, and every
// text finds its first id again after the pool grew past the room it reserves (1000 texts).
TEST(MCoreStringIdPool, EveryTextFindsItsOwnIdAfterThePoolGrew) {
  KitScope kit;
  MCore::StringIdPool* pool = MCore::GetStringIdPool();
  // "Ar", "Arm" and "Arm2" are beginnings of one another, so an index that compared just the
  // length of the shorter text would mix them up.
  const uint32_t arm = pool->GenerateIdForString("Arm");
  const uint32_t ar = pool->GenerateIdForString("Ar");
  const uint32_t arm2 = pool->GenerateIdForString("Arm2");
  EXPECT_NE(arm, ar);
  EXPECT_NE(arm, arm2);
  EXPECT_NE(ar, arm2);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 1500; ++i) {
    // The std::string is a temporary that dies at the end of the statement, so the pool must keep
    // a copy of the text and not the pointer.
    ids.push_back(pool->GenerateIdForString(("Node" + std::to_string(i)).c_str()));
  }
  // Taken between the two passes: the second pass asks for known texts, so the count must not
  // move.
  const uint32_t count = pool->GetNumStrings();
  for (int i = 0; i < 1500; ++i) {
    const std::string text = "Node" + std::to_string(i);
    ASSERT_EQ(pool->GenerateIdForString(text.c_str()), ids[static_cast<size_t>(i)]) << text;
    ASSERT_STREQ(pool->GetText(ids[static_cast<size_t>(i)]), text.c_str());
  }
  EXPECT_EQ(pool->GetNumStrings(), count);  // nothing stored twice
  EXPECT_EQ(pool->GenerateIdForString("Arm"), arm);
  EXPECT_EQ(pool->GenerateIdForString(""), 0u);
}

// The reader that holds the pool's lock for a run of look-ups answers what GetStringById answers,
// unnamed and unknown ids included.
TEST(MCoreStringIdPool, AReaderUnderOneLockAnswersTheTextsOfTheIds) {
  KitScope kit;
  const int32_t head = MCore::GenerateStringId("Head");
  // The texts are stored before the reader exists, as it holds the pool's lock for its lifetime.
  // Of the other ids, -1 is the null text, 0 the empty one and 1000000 was never given out.
  const int32_t ids[] = {-1, 0, head, MCore::GenerateStringId("L_Hand"), 1000000};
  {
    // GetStringById is called below while the reader holds the lock, so the lock has to allow a
    // further look-up from the same thread. The inner block releases it before the kit goes out of
    // scope.
    const MCore::StringIdReader reader;
    for (int32_t id : ids) EXPECT_STREQ(reader.Get(id), MCore::GetStringById(id)) << "id " << id;
    EXPECT_STREQ(reader.Get(head), "Head");
  }
}

TEST(MCoreUniqueIds, StartAtZeroAndStayDistinctUnderOpenMP) {
  KitScope kit;
  MCore::Shutdown();  // a fresh core: the counter starts again
  MCore::Initialize();
  // The restart made a new log manager, which does not know the kit yet, so its callback is added
  // again.
  MCore::GetLogManager()->AddCallback(&kit, false);
  EXPECT_EQ(MCore::GetIdGenerator()->GenerateUniqueId(), 0u);
  constexpr int kCount = 4000;
  std::vector<uint32_t> ids(kCount);
#pragma omp parallel for num_threads(4) schedule(static)
  for (int i = 0; i < kCount; ++i) {
    // Each iteration writes its own element of a vector already at full size, so the threads share
    // nothing but the id generator.
    ids[static_cast<size_t>(i)] = MCore::GetIdGenerator()->GenerateUniqueId();
  }
  // 4000 distinct ids with smallest 1 and largest 4000 leave no room for a gap or a repeat. Id 0
  // went to the single call before the loop.
  const std::set<uint32_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(*distinct.begin(), 1u);
  EXPECT_EQ(*distinct.rbegin(), static_cast<uint32_t>(kCount));
}

TEST(MCoreLog, LevelMaskFiltersAndLongTextsAreCutAt4096Bytes) {
  KitScope kit;
  MCore::LogManager* log = MCore::GetLogManager();
  // 63 is the lowest six bits, so under the kit all six levels get through. The list is then
  // cleared so that the counts below start at zero.
  EXPECT_EQ(log->GetLevelMask(), 63u);
  kit.messages.clear();
  MCore::LogWarning("value %d", 7);
  MCore::LogDebug("debug");
  ASSERT_EQ(kit.messages.size(), 2u);
  EXPECT_EQ(kit.messages[0].text, "value 7");
  EXPECT_EQ(kit.messages[0].level, MCore::LOGLEVEL_WARNING);
  EXPECT_EQ(kit.messages[1].level, MCore::LOGLEVEL_DEBUG);
  // Setting the mask replaces it as a whole, so a level not named here is off until the mask is
  // set again.
  log->SetLevelMask(MCore::LOGLEVEL_ERROR | MCore::LOGLEVEL_FATAL);
  MCore::LogInfo("hidden");
  MCore::LogError("shown");
  ASSERT_EQ(kit.messages.size(), 3u);
  EXPECT_EQ(kit.messages[2].text, "shown");
  log->SetLevelMask(MCore::LOGLEVEL_ALL);
  const std::string longText(5000, 'x');
  MCore::LogInfo("%s", longText.c_str());
  // The 4096 bytes include the terminating zero, which leaves 4095 characters of the 5000.
  EXPECT_EQ(kit.messages.back().text.size(), 4095u);
  EXPECT_TRUE(log->RemoveCallback(&kit));
  EXPECT_FALSE(log->RemoveCallback(&kit));
  MCore::LogInfo("nobody hears this");
  // Four messages arrived: the warning, the debug text, the error and the cut one. "hidden" was
  // masked, and the last text was sent after the callback was gone.
  EXPECT_EQ(kit.messages.size(), 5u - 1u);
}

TEST(MCoreCoordinateSystem, GameAxesFlipHandednessAndConvertPositionsAndQuaternions) {
  KitScope kit;
  // The pointer is fetched once and stays in use, because SetCoordinateSystem changes this same
  // object.
  MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  EXPECT_TRUE(cs->IsIdentity());
  MCore::Vector3 p(1.0f, 2.0f, 3.0f);
  cs->ConvertPositions(&p, 1);
  EXPECT_EQ(p, MCore::Vector3(1.0f, 2.0f, 3.0f));
  // Turning z round is a mirroring, so handedness flips. Positions negate z; quaternions negate z
  // and w, because a mirrored axis also needs the opposite sense of turn. The 16-bit form follows
  // the same rule: 300 becomes -300 and 32000 becomes -32000.
  MCore::SetCoordinateSystem({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 1, 2);
  EXPECT_FALSE(cs->IsIdentity());
  EXPECT_TRUE(cs->FlipsHandedness());
  EXPECT_EQ(cs->GetUpIndex(), 1u);
  cs->ConvertPositions(&p, 1);
  EXPECT_EQ(p, MCore::Vector3(1.0f, 2.0f, -3.0f));
  MCore::Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
  cs->ConvertQuaternions(&q, 1);
  EXPECT_FLOAT_EQ(q.z, -0.3f);
  EXPECT_FLOAT_EQ(q.w, -0.9f);
  int16_t packed[4] = {100, 200, 300, 32000};
  cs->Convert16BitQuaternions(packed, 1);
  EXPECT_EQ(packed[2], -300);
  EXPECT_EQ(packed[3], -32000);
  // This one reorders axes without turning any round. With the indices 2, 0, 1 the new x comes
  // from the old z, y from x and z from y, so (1, 2, 3) becomes (3, 1, 2).
  MCore::SetCoordinateSystem({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, 0, 1);
  MCore::Vector3 s(1.0f, 2.0f, 3.0f);
  cs->ConvertScales(&s, 1);
  EXPECT_EQ(s, MCore::Vector3(3.0f, 1.0f, 2.0f));
}

TEST(MCoreString, NullReadsAsEmptyAndFormatCuts) {
  KitScope kit;
  // A null text is a legal argument and must read back as a real empty string, never as a null
  // pointer.
  MCore::String s(nullptr);
  EXPECT_STREQ(s.AsChar(), "");
  EXPECT_TRUE(s.IsEmpty());
  s.Format("%s/%d", "data", 4);
  EXPECT_EQ(s, "data/4");
  s.Replace('/', '\\');
  EXPECT_EQ(s, "data\\4");
  EXPECT_TRUE(s.IsEqualNoCase("DATA\\4"));
}

}  // namespace

// The IK chains turn every world matrix into a local one through its parent's inverse: the inverse
// of a general matrix (turn, uneven scale, shear, translation), of a plain turn, and of a singular
// one (answered by the identity, never by infinities).
TEST(MCoreMatrix, InverseUndoesGeneralMatricesAndSingularOnesGiveTheIdentity) {
  MCore::Matrix general;
  // The translation sits in the last row and the last column is 0, 0, 0, 1, so the determinant is
  // that of the upper 3x3 part: 2 * 1.48 + 0.5 * 0.38 = 3.15.
  const float values[4][4] = {{2.0f, 0.5f, 0.0f, 0.0f}, {-0.3f, 1.5f, 0.7f, 0.0f}, {0.2f, -0.4f, 0.8f, 0.0f}, {3.0f, -2.0f, 5.0f, 1.0f}};
  MCore::Matrix turn;
  const float c = 0.6f, s = 0.8f;
  const float turned[4][4] = {{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 3.0f, 1.0f}};
  MCore::Matrix singular;
  // The second row is twice the first, so the determinant is zero. With such small whole numbers
  // the float arithmetic is exact and the result is a true zero.
  const float flat[4][4] = {{1.0f, 2.0f, 3.0f, 0.0f}, {2.0f, 4.0f, 6.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      general.m[r][k] = values[r][k];
      turn.m[r][k] = turned[r][k];
      singular.m[r][k] = flat[r][k];
    }
  }
  EXPECT_NEAR(general.CalcDeterminant(), 2.0f * (1.5f * 0.8f + 0.4f * 0.7f) - 0.5f * (-0.3f * 0.8f - 0.2f * 0.7f), 1e-5f);
  for (const MCore::Matrix* m : {&general, &turn}) {
    // Multiplying back tests the inverse without a second formula for it. Rounding leaves small
    // errors, hence the tolerance; the identity given for the singular matrix is not computed and
    // is compared exactly below.
    const MCore::Matrix both = *m * m->Inversed();
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(both.m[r][k], r == k ? 1.0f : 0.0f, 1e-5f) << "row " << r << ", column " << k;
    }
  }
  EXPECT_FLOAT_EQ(singular.CalcDeterminant(), 0.0f);
  const MCore::Matrix none = singular.Inversed();
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(none.m[r][k], r == k ? 1.0f : 0.0f);
  }
}

// The inverse is computed four cofactors at a time: each element must keep the bits of the written-out
// cofactor formula (the IK chains' results depend on them), for matrices whose every entry differs so
// that a lane or a row taken for another shows.
TEST(MCoreMatrix, InverseKeepsTheBitsOfTheCofactorFormula) {
  // The determinant of the 3x3 part picked by rows rs and columns cs, expanded along its first
  // row. Float results depend on the order of the operations, so regrouping the terms here could
  // change the last bits and fail the exact comparisons.
  auto minor3 = [](const float a[4][4], const int* rs, const int* cs) {
    return a[rs[0]][cs[0]] * (a[rs[1]][cs[1]] * a[rs[2]][cs[2]] - a[rs[2]][cs[1]] * a[rs[1]][cs[2]]) -
           a[rs[0]][cs[1]] * (a[rs[1]][cs[0]] * a[rs[2]][cs[2]] - a[rs[2]][cs[0]] * a[rs[1]][cs[2]]) +
           a[rs[0]][cs[2]] * (a[rs[1]][cs[0]] * a[rs[2]][cs[1]] - a[rs[2]][cs[0]] * a[rs[1]][cs[1]]);
  };
  // Row i lists the indices that remain, in ascending order, when i is left out.
  const int other[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
  // A generator of its own keeps the samples the same on each run and independent of SeedRandom.
  // Entries run from -10 to 10 in steps of 0.001: a remainder of 12345 gives 2.345.
  unsigned state = 12345u;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) % 20001u) / 1000.0f - 10.0f;
  };
  for (int sample = 0; sample < 8; ++sample) {
    MCore::Matrix a;
    for (auto& row : a.m) {
      for (float& v : row) v = next();
    }
    if (sample % 2 == 1) {
      a.m[0][3] = a.m[1][3] = a.m[2][3] = 0.0f;  // an affine one, as the bones' are
      a.m[3][3] = 1.0f;
    }
    float det = 0.0f;
    for (int c = 0; c < 4; ++c) det += (c % 2 == 0 ? 1.0f : -1.0f) * a.m[0][c] * minor3(a.m, other[0], other[c]);
    // A zero determinant would make the reciprocal below infinite, while Inversed answers the
    // identity for singular matrices, so such a sample could not be compared.
    ASSERT_NE(det, 0.0f);
    EXPECT_EQ(a.CalcDeterminant(), det) << "sample " << sample;
    // The reciprocal is rounded once and then multiplied in. Dividing each cofactor by det instead
    // could round differently in the last bit.
    const float inv = 1.0f / det;
    const MCore::Matrix got = a.Inversed();
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        // The inverse is the transposed cofactor matrix, so row j and column i are left out, not
        // row i and column j. For i = 0, j = 1 that means rows 0, 2, 3 and columns 1, 2, 3, with a
        // minus sign.
        const float want = ((i + j) % 2 == 0 ? 1.0f : -1.0f) * minor3(a.m, other[j], other[i]) * inv;
        // An exact comparison, not a near one: for ordinary numbers the one bit difference it lets
        // through is the sign of a zero.
        EXPECT_EQ(got.m[i][j], want) << "sample " << sample << ", row " << i << ", column " << j;
      }
    }
  }
}
