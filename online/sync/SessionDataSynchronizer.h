#pragma once
// The session-data synchronisers: the small objects through which a session information record
// keeps one value in step across the peers, the track. The host stores the track's 32-bit hash as
// value 0 and marks it changed; the session's replication sends changed values; a peer receiving
// value 0 tells the track observers.
#include "genericlib/events/Publisher.h"
#include "gamedata/online/SessionCommonDataObserver.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}

class BaseSessionDataSynchronizer {
 public:
  static constexpr int kValueCount = 32;  // one bit each in the replication mask

  // On the wire every value takes 8 bytes (its two 32-bit halves, low first); Size says how many
  // of them it uses.
  static constexpr KIV::uint32 kWireBytes = 8;

  struct Value {
    KIV::uint64 Data = 0;
    bool Changed = false;
    KIV::uint32 Size = 0;  // bytes of the value; 0 for an undeclared value
  };

  BaseSessionDataSynchronizer();
  BaseSessionDataSynchronizer(const BaseSessionDataSynchronizer&) = delete;
  BaseSessionDataSynchronizer& operator=(const BaseSessionDataSynchronizer&) = delete;
  virtual ~BaseSessionDataSynchronizer();

  virtual bool IsActive() const = 0;
  // Value 0 (the track) has 4 bytes.
  virtual void Declare();
  // Reads the 8 bytes of every value whose mask bit is set, in index order, keeping the declared
  // values' bytes, and publishes value 0; a stream that runs out changes nothing.
  virtual void OnReceive(const NET::BitStream& stream, KIV::uint32 mask);
  // Value 0 := the id's 32-bit hash, marked changed.
  virtual void SetTrack(const CObjectId& trackId);
  virtual void Publish(KIV::uint32 value) = 0;

  // Every value back to 0, unchanged, undeclared; then Declare.
  void Reset();
  // Every value and mark back to 0; declarations kept (after the host sent them).
  void ClearValues();
  // The values that take part: up to the last declared one.
  int GetCount() const;
  const Value& GetValue(int index) const { return m_values[index]; }
  // The mask of the changed values (bit i for value i).
  KIV::uint32 GetChangedMask() const;
  void ClearChanged();

 protected:
  Value m_values[kValueCount];
};

class CommonSessionDataSynchronizer : public BaseSessionDataSynchronizer {
 public:
  // The track with that hash goes to each observer (the null id for the null id's hash); a hash no
  // track has tells nobody.
  void Publish(KIV::uint32 value) override;
  void AddTrackObserver(SubscriberBase<ISessionCommonDataObserver>* subscriber);
  Publisher<ISessionCommonDataObserver>& GetPublisher() { return m_publisher; }

 private:
  PublisherHelper<ISessionCommonDataObserver> m_publisher;
};

class QRSessionDataSynchronizer : public CommonSessionDataSynchronizer {
 public:
  bool IsActive() const override { return true; }
};
