// Fuzz target of the AI machine's state record: any bytes read as a record into a machine of three
// states whose own records read a byte and a flag, then ticked and written back.
#include <cstddef>
#include <cstdint>

#include "gamelib/GameFSM.h"
#include "net/BitStream.h"

namespace {

class FuzzState : public GameFSMState {
 public:
  explicit FuzzState(const char* name) : GameFSMState(CObjectId(name)) {}
  void Update() override { ++m_value; }
  void WriteState(NET::BitStream& stream) override {
    stream.WriteUInt8(m_value);
    stream.WriteBit(m_flag);
  }
  void ReadState(const NET::BitStream& stream) override {
    m_value = stream.ReadUInt8();
    m_flag = stream.ReadBit();
  }

 private:
  KIV::uint8 m_value = 0;
  bool m_flag = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  GameFSM machine;
  machine.AddState(new FuzzState("Idle"));
  machine.AddState(new FuzzState("Race"));
  machine.AddState(new FuzzState("Fall"));
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  // A record holds several reads in a row, as a replay does frame after frame.
  for (int i = 0; i < 4 && !stream.HasFailed(); ++i) {
    machine.ReadCurrentState(stream);
    machine.Tick();
  }
  NET::BitStream out;
  machine.WriteCurrentState(out);
  return 0;
}
