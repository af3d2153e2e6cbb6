#pragma once
// One player of a lobby member. Its id, slot and join numbers travel with its member; its name only
// when its details are known. The voice layer keeps its talking and mute flags.
#include <cstdint>
#include <string_view>

#include "net/session/INetSessionMember.h"

namespace NET {

class BitStream;
class CNetClientBase;

class CNetPlayerBase : public INetSessionPlayer {
 public:
  static constexpr int kNameChars = 64;
  static constexpr uint32_t kNameBytes = kNameChars * 2;

  CNetPlayerBase() = default;
  ~CNetPlayerBase() override = default;
  CNetPlayerBase(const CNetPlayerBase&) = delete;
  CNetPlayerBase& operator=(const CNetPlayerBase&) = delete;

  virtual void Reset();
  virtual bool Write(BitStream& stream) const;
  virtual bool Read(const BitStream& stream);
  virtual bool WriteHeader(BitStream& stream) const;
  virtual bool WriteDetails(BitStream& stream) const;
  // A slot number of 0 read makes this the member's first player: its first-slot word goes to the
  // member.
  virtual bool ReadHeader(const BitStream& stream);
  virtual bool ReadDetails(const BitStream& stream);

  // INetSessionPlayer
  uint64_t GetPlayerId() const override { return m_playerId; }
  int32_t GetSlotNumber() const override { return m_slotNumber; }
  bool HasDetails() const override { return m_hasDetails; }
  bool IsTalking() const override { return m_talking; }
  void SetTalking(bool on) override { m_talking = on; }
  bool IsMutedBySomebody() const override { return m_mutedBySomebody; }
  bool IsMuted() const override { return m_muted; }
  void SetMuted(bool on) override { m_muted = on; }
  bool IsBlocked() const override { return m_blocked; }
  bool IsAudible() const override { return m_audible; }
  void SetAudible(bool on) override { m_audible = on; }

  CNetClientBase* GetOwner() const { return m_owner; }
  void SetOwner(CNetClientBase* owner) { m_owner = owner; }
  void SetPlayerId(uint64_t id) { m_playerId = id; }
  // At most kNameChars characters are kept; the details are then known.
  void SetName(std::u16string_view name);
  // Always terminated.
  const char16_t* GetName() const { return m_name; }
  std::u16string_view GetNameView() const { return m_name; }
  int32_t GetJoinNumber() const { return m_joinNumber; }
  void SetJoinNumber(int32_t number) { m_joinNumber = number; }
  void SetSlotNumber(int32_t number) { m_slotNumber = number; }
  void SetHasDetails(bool on) { m_hasDetails = on; }
  void SetMutedBySomebody(bool on) { m_mutedBySomebody = on; }
  void SetBlocked(bool on) { m_blocked = on; }
  int32_t GetFirstSlotWord() const { return m_firstSlotWord; }
  void SetFirstSlotWord(int32_t word) { m_firstSlotWord = word; }

 private:
  CNetClientBase* m_owner = nullptr;
  uint64_t m_playerId = 0;
  char16_t m_name[kNameChars + 1] = {};
  int32_t m_firstSlotWord = 0;
  int32_t m_joinNumber = -1;
  int32_t m_slotNumber = -1;
  bool m_talking = false;
  bool m_mutedBySomebody = false;
  bool m_muted = false;
  bool m_blocked = false;
  bool m_audible = false;
  bool m_hasDetails = false;
  uint32_t m_words[2] = {0, 0};
};

}  // namespace NET
