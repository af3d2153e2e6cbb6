#pragma once
// Base of every record that travels in a NET::BitStream (messages, the network form of game data,
// saved records). Deserialize reads the fields back in the order Serialize wrote them; the stream is
// read-only to it (reading moves only the position). A record that reads past the end of its data
// leaves the stream failed: callers test BitStream::HasFailed after Deserialize.
namespace NET {

class BitStream;

class SerializableInterface {
 public:
  virtual ~SerializableInterface();
  virtual void Serialize(BitStream& stream) const = 0;
  virtual void Deserialize(const BitStream& stream) = 0;
};

// The record of messages that carry no data.
class NullSerializer : public SerializableInterface {
 public:
  void Serialize(BitStream& stream) const override;
  void Deserialize(const BitStream& stream) override;
};

}  // namespace NET
