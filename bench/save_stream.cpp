// The save stream against a hand-written copy: Serialize and then Deserialize of a record of 1,000
// saved 32-bit members, against copying the same 1,000 fields into a buffer and back. The ratio is
// the cost of the reflected walk (counts, signatures, check values, identities) per member.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/meta/MakeProperty.h"
#include "savesystem/stream/Serializer.h"

namespace {

// Times a metadata-driven round trip and a plain copy of the same kMembers integers, then prints
// the first time over the second. WideRecord describes each array element as its own named
// property, so the serializer context walks that table where the copy loop just steps through the
// array. Both benchmarks write a filled record to a byte buffer and read it back into a second
// record.
constexpr int kMembers = 1000;

struct WideRecord {
  KIV::int32 values[kMembers] = {};

  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(WideRecord), nullptr, 0, "bench::WideRecord", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    // Static, so the c_str() pointers handed to MakeProperty stay valid after this call returns.
    static std::vector<std::string> s_names;
    static KIV::Metadata::Property s_properties[kMembers];
    if (build.First()) {
      // Without the reserve, push_back could reallocate and move the strings. A short name is
      // usually stored inside its string object, so earlier c_str() pointers would then dangle.
      s_names.reserve(kMembers);
      for (int i = 0; i < kMembers; ++i) {
        s_names.push_back("Member" + std::to_string(i));
        // Offsets count from the start of the record, which works because values is its first
        // member: element 3 is at byte 12.
        MakeProperty<GInt>(s_properties[i], s_names.back().c_str(), sizeof(KIV::int32) * static_cast<size_t>(i),
                           sizeof(KIV::int32), false);
        s_properties[i].SetFlag(KIV::Metadata::kPropertySaved, true);
      }
      s_class.SetProperties(s_properties, kMembers);
    }
    return &s_class;
  }
};

void BM_SaveStreamRoundTrip(benchmark::State& state) {
  SaveSystem::SerializerRegistry registry;
  SaveSystem::SerializerContext context{&registry, true, 0};
  WideRecord record;
  for (int i = 0; i < kMembers; ++i) record.values[i] = i * 3;
  WideRecord loaded;
  // The record does not change in the loop, so one size and one buffer serve every pass.
  const KIV::int32 size = context.CalculateSize(WideRecord::GetMetadata(), &record);
  std::vector<KIV::uint8> buffer(static_cast<size_t>(size));
  for (auto _ : state) {
    context.Serialize(WideRecord::GetMetadata(), &record, buffer.data(), static_cast<KIV::uint32>(size));
    context.Deserialize(WideRecord::GetMetadata(), &loaded, buffer.data(), static_cast<KIV::uint32>(size));
    benchmark::DoNotOptimize(loaded.values[kMembers - 1]);
  }
  // One item is a member's full round trip, so 10 iterations count as 10,000 items.
  state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_FieldCopyRoundTrip(benchmark::State& state) {
  WideRecord record;
  for (int i = 0; i < kMembers; ++i) record.values[i] = i * 3;
  WideRecord loaded;
  std::vector<KIV::uint8> buffer(sizeof(KIV::int32) * kMembers);
  for (auto _ : state) {
    KIV::uint8* out = buffer.data();
    for (int i = 0; i < kMembers; ++i, out += 4) std::memcpy(out, &record.values[i], 4);
    // Compiler barrier between the write half and the read-back half.
    benchmark::ClobberMemory();
    const KIV::uint8* in = buffer.data();
    for (int i = 0; i < kMembers; ++i, in += 4) std::memcpy(&loaded.values[i], in, 4);
    benchmark::DoNotOptimize(loaded.values[kMembers - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
}

}  // namespace

BENCHMARK(BM_SaveStreamRoundTrip);
BENCHMARK(BM_FieldCopyRoundTrip);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSave stream round trip / hand-written field copy (1 = no overhead):\n");
  reporter.PrintRatio("1,000-member record", "BM_SaveStreamRoundTrip", "BM_FieldCopyRoundTrip");
  benchmark::Shutdown();
  return 0;
}
