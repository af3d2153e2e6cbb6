#pragma once
// ONLINE::BaseSessionData: the shared state of a session that the host decides and the peers take
// over. Its stream form is the derived record's body.
#include "net/SerializableInterface.h"

namespace ONLINE {

class BaseSessionData : public NET::SerializableInterface {
 public:
  ~BaseSessionData() override;
  void Serialize(NET::BitStream& stream) const override { WriteBody(stream); }
  void Deserialize(const NET::BitStream& stream) override { ReadBody(stream); }

 protected:
  virtual void WriteBody(NET::BitStream& stream) const = 0;
  virtual void ReadBody(const NET::BitStream& stream) = 0;
};

}  // namespace ONLINE
