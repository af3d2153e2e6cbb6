// Fuzz target of the play side's state readers: the input is read as the state of a play component
// (with a play element that reads a byte) on a loop of 100 samples, and as the standings of a play
// manager of three vehicles. Nothing may crash, read out of bounds or leak.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"

namespace {

class ByteElement : public PlayElement {
 public:
  class Params : public PlayElement::Params {
   public:
    PlayElement* CreateElement() const override { return MemNew<ByteElement>(); }
  };
  void Update(float, CZL_BaseVehicle* const*, int) override {}
  void ReadState(NET::BitStream& stream) override { value = stream.ReadUInt8(); }
  KIV::uint8 value = 0;
};

struct Track {
  Track() {
    playtest::BuildSpline(main, playtest::LoopPoints(100, 1000.0f), true, "AIGuidanceSpline");
    playtest::BuildSpline(start, playtest::LinePoints(20, 5.0f, {160.0f, 0.0f, -40.0f}), false, "AIStartingSpline");
    list.PushBack(&main);
    list.PushBack(&start);
  }
  ~Track() { list.Free(); }
  CZL_SampledSpline main;
  CZL_SampledSpline start;
  KIV::CGrowableArray<CZL_SampledSpline*> list;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Track track;
  static ByteElement::Params params;
  const uint32_t bytes = static_cast<uint32_t>(size > 4096 ? 4096 : size);

  playtest::PlayVehicle<CZL_MotoXPlayComponent> vehicle(0);
  vehicle.play->SetupSplines(track.list, nullptr, 3, track.main.Sample[5].Point, &track.start);
  vehicle.play->AddPlayElement(params.CreateElement(), nullptr, &params);
  NET::BitStream component = NET::BitStream::BitStreamOnBuffer(data, bytes);
  vehicle.play->ReadState(component);
  vehicle.play->UpdateTracking(track.main.Sample[7].Point);
  vehicle.play->UpdateCheckpoints(0.04f);
  vehicle.play->UpdateLap();
  vehicle.play->GetRaceDistance();

  std::vector<std::unique_ptr<playtest::PlayVehicle<CZL_PlayComponent>>> field;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
  for (int i = 0; i < 3; ++i) {
    field.push_back(std::make_unique<playtest::PlayVehicle<CZL_PlayComponent>>(i));
    field.back()->play->SetupSplines(track.list, nullptr, 3, track.main.Sample[i].Point, nullptr);
    list.PushBack(field.back()->vehicle.get());
  }
  {
    CZL_PlayManager manager;
    manager.Init(3, 0, false, &list);
    manager.InitStandings();
    NET::BitStream standings = NET::BitStream::BitStreamOnBuffer(data, bytes);
    manager.ReadState(standings);
    manager.UpdateStandings(0.04f);
    int positions[3];
    manager.GetPositions(positions);
  }
  list.Free();
  return 0;
}
