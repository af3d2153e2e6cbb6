#pragma once
// ISettingsStream: what the saved parts of the options record (the device switcher, the per-device
// key bindings) ask of a save stream, and ISettingsSerializable, the base of those parts.
//
// One Serialize routine serves the three passes of a save: loading (the stream fills the values),
// saving (the stream takes them) and measuring (the stream only counts). Every named value moves in
// both directions through the same call, so a part lists its values once, in their stored order.
// The save system's buffer stream provides this interface; a failure marked with SetError makes the
// whole save or load fail, and the save system reports it.
#include "kiv/core/Types.h"

class ISettingsStream;

class ISettingsSerializable {
 public:
  virtual ~ISettingsSerializable() = default;
  virtual void Serialize(ISettingsStream& stream) = 0;
};

class ISettingsStream {
 public:
  enum EMode : int {
    kModeLoad = 1,
    kModeSave = 2,
    kModeMeasure = 3,
  };

  virtual ~ISettingsStream() = default;
  virtual int GetMode() const = 0;
  // The stream's error flags become flags OR bits (1: the data does not match).
  virtual void SetError(int bits) = 0;
  // Named values: read into the value when loading, taken from it otherwise.
  virtual void SerializeValue(const char* name, KIV::int32& value) = 0;
  virtual void SerializeValue(const char* name, KIV::uint32& value) = 0;
  virtual void SerializeByteValue(const char* name, KIV::uint8& value) = 0;
  // A block of exactly length bytes; false when no data moved (measuring, or the stream is short).
  virtual bool SerializeBytes(const char* name, void* data, KIV::uint32 length) = 0;
  // A nested object, which serialises its own values.
  virtual void SerializeObject(const char* name, ISettingsSerializable& object) = 0;
};
