/*
 * NullSerializer writes and reads nothing, so the stream's position stays where it was.
 */
#include "net/SerializableInterface.h"

namespace NET {

SerializableInterface::~SerializableInterface() = default;

void NullSerializer::Serialize(BitStream&) const {}

void NullSerializer::Deserialize(const BitStream&) {}

}  // namespace NET
