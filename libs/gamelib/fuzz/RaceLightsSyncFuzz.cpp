// Fuzz target of the start lights' synchronisation: a race of two participants built from a random
// lights configuration (phase count, initial and start phase, fixed and random durations, online or
// not); then the rest of the input is read as the race's snapshot while the lights count, and as
// lights values handed to ApplySync, between steps of the machine.
#include <cstdint>
#include <cstring>
#include <memory>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/elements/StateChangeRaceElements.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "net/BitStream.h"

namespace {

// Cursor over the fuzz input. Byte() gives 0 once the input is used up, so a short input still
// builds a complete configuration. m_pos never passes m_size, which keeps the subtraction in
// RestSize() from wrapping.
class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Little-endian whatever the host: bytes 01 02 00 00 give 513. The sum is built unsigned, so the
  // top byte can be shifted into bit 31.
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // The bits are copied unchanged, so NaN, infinities and negative values come out too.
  float Float() {
    const uint32_t v = static_cast<uint32_t>(Int());
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  const uint8_t* Rest() const { return m_data + m_pos; }
  size_t RestSize() const { return m_size - m_pos; }
  // Compares n with what is left before adding, so a huge n lands on the end and cannot overflow
  // m_pos.
  void Skip(size_t n) { m_pos = n < RestSize() ? m_pos + n : m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  FuzzBytes in(data, size);
  const uint8_t shape = in.Byte();
  const bool online = (shape & 1) != 0;
  // Bits 1-3, so 0 to 7 phases: a shape of 0x0B means online with 5 phases.
  const int phases = (shape >> 1) % 8;
  racetest::HeldRaceConfigs configs;
  RaceConfig& config = configs.Add(CObjectId());
  config.FSM.InitialState = CObjectId("BeforeSemaphore");
  racetest::HeldRaceConfigs::AddState(config, "BeforeSemaphore", ERaceState_BeforeSemaphore);
  SemaphoreRaceState::Config* lights =
      online ? racetest::HeldRaceConfigs::AddState<OLSemaphoreRaceState::Config>(config, "SemaphoreCounting",
                                                                                ERaceState_SemaphoreCounting)
             : racetest::HeldRaceConfigs::AddState<SemaphoreRaceState::Config>(config, "SemaphoreCounting",
                                                                              ERaceState_SemaphoreCounting);
  // The signed remainder gives -9 to 9, so both indices can be negative or lie beyond the phases
  // added below: byte 0xF5 is -11 and gives -1.
  lights->InitialState = static_cast<int8_t>(in.Byte()) % 10;
  lights->StartRaceState = static_cast<int8_t>(in.Byte()) % 10;
  for (int i = 0; i < phases; ++i) {
    SemaphoreRaceState::SZL_SemaphoreSubState phase;
    phase.Duration = in.Float();
    // On an even byte the two random limits keep their defaults and use up no input.
    if ((in.Byte() & 1) != 0) {
      phase.MinRandomDuration = in.Float();
      phase.MaxRandomDuration = in.Float();
    }
    lights->State.PushBack(phase);
  }
  auto* next = MemNew<ChangeStateRaceElement::Config>();
  next->EventName = "Race/Semaphore/End";
  // Must match the name of the state added below.
  next->NextState = CObjectId("Game");
  lights->Element.PushBack(next);
  racetest::HeldRaceConfigs::AddState<GameRaceState::Config>(config, "Game", ERaceState_RaceStarted);

  // Deleted only after the inner block has destroyed the race that was initialised with it.
  CAbsRaceSettings* settings = racetest::MakeSettings({{1, 0}, {0x20}});
  {
    CRace race;
    race.MakeCurrent();
    race.Init(settings, nullptr);
    race.Start("TRK_Fuzz", true);
    race.SetRaceState(CObjectId("SemaphoreCounting"));
    auto* state = dynamic_cast<SemaphoreRaceState*>(race.GetSemaphoreState());
    RaceElement::StepInfo step;
    step.fDeltaTime = 0.04f;
    step.pRace = &race;
    for (int round = 0; round < 8 && in.RestSize() > 0; ++round) {
      const uint8_t what = in.Byte();
      if ((what & 1) != 0) {
        // The control byte is odd here, so 2 to 64 bytes are wanted: 0x35 asks for 54, then runs 3
        // steps below. The length is 0 if the control byte was the last one.
        const size_t wanted = static_cast<size_t>(what % 64 + 1);
        const size_t length = wanted < in.RestSize() ? wanted : in.RestSize();
        NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(in.Rest(), static_cast<KIV::uint32>(length));
        race.ReadSyncState(stream);
        // Advances by the whole slice, however much of it the reader took.
        in.Skip(length);
      } else if (state != nullptr) {
        // Read into locals first because the evaluation order of call arguments is unspecified;
        // only one read is left inside the call.
        const float remaining = in.Float();
        const int phase = in.Int();
        state->ApplySync(remaining, phase, in.Int());
      }
      // The high four bits give 0 to 15 steps, at most 0.6 s a round.
      for (int i = 0; i < (what >> 4); ++i) race.GetRaceFsm()->Update(&step);
      float remaining = 0.0f;
      int phase = 0, clock = 0;
      if (state != nullptr) state->WriteSync(remaining, phase, clock);
      KIV::CGrowableArray<float> counted;
      if (state != nullptr) state->GetCountedDurations(counted);
    }
  }
  racetest::DeleteSettings(settings);
  return 0;
}
