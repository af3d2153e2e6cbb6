#pragma once
// The notifications the co-driver controllers hand to their listeners: a kind code and the payload
// of the kind, which the co-driver voice input reads into the voice record of the kind when the
// voice channel is free.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

// The voice records the notifications fill.
struct CodriverDamageVoiceRecord {
  KIV::int32 zone = -1;          // 0 to 5, -1 for the average of all zones
  KIV::uint8 levelCode = 255;    // 0 light, 1 severe, 255 none
  bool average = false;
  bool valid = false;
};
struct CodriverPacenoteVoiceRecord {
  static constexpr int kMaxNotes = 6;
  KIV::int32 count = 0;
  CObjectId notes[kMaxNotes];
};
struct CodriverMessageVoiceRecord {
  bool pending = false;
  CObjectId message;
};

class CodriverNotification {
 public:
  enum EKind : KIV::int32 { kDamage = 1, kPacenotes = 2, kSplitTime = 3, kRace = 4 };

  explicit CodriverNotification(KIV::int32 kind) : m_kind(kind) {}
  virtual ~CodriverNotification() = default;
  // Each gives the empty record of its kind back.
  virtual CodriverDamageVoiceRecord& InitDamageRecord(CodriverDamageVoiceRecord& out) const;
  virtual CodriverPacenoteVoiceRecord& InitPacenoteRecord(CodriverPacenoteVoiceRecord& out) const;
  virtual CodriverMessageVoiceRecord& InitSplitTimeRecord(CodriverMessageVoiceRecord& out) const;
  virtual CodriverMessageVoiceRecord& InitRaceRecord(CodriverMessageVoiceRecord& out) const;

  KIV::int32 GetKind() const { return m_kind; }

 protected:
  KIV::int32 m_kind;
};

class CodriverDamagesNotification : public CodriverNotification {
 public:
  // damageKind 1 to 6: the zone whose damage crossed a threshold, 7: the average of all zones.
  CodriverDamagesNotification(KIV::int32 damageKind = 0, KIV::int32 level = 0)
      : CodriverNotification(kDamage), m_damageKind(damageKind), m_level(level),
        m_valid(damageKind != 0 && level != 0) {}
  void GetData(CodriverDamageVoiceRecord& out) const;
  KIV::int32 GetDamageKind() const { return m_damageKind; }
  KIV::int32 GetLevel() const { return m_level; }
  bool IsValid() const { return m_valid; }
  void Clear() { *this = CodriverDamagesNotification(); }

 private:
  KIV::int32 m_damageKind;
  KIV::int32 m_level;
  bool m_valid;
};

class CodriverPacenotesNotification : public CodriverNotification {
 public:
  using NoteName = char[16];
  CodriverPacenotesNotification() : CodriverNotification(kPacenotes) { Clear(); }
  // The first six of count note names (fixed 16-character texts).
  CodriverPacenotesNotification(const NoteName* names, int count);
  void Clear();
  // The count, then the count notes in order.
  void GetData(CodriverPacenoteVoiceRecord& out) const;
  KIV::int32 GetCount() const { return m_count; }
  const CObjectId& GetNote(int i) const { return m_notes[i]; }

 private:
  KIV::int32 m_count = 0;
  CObjectId m_notes[CodriverPacenoteVoiceRecord::kMaxNotes];
};

// The split-time and race notifications: a message identifier, pending from construction.
class CodriverMessageNotification : public CodriverNotification {
 public:
  CodriverMessageNotification(KIV::int32 kind, const CObjectId& message)
      : CodriverNotification(kind), m_message(message) {}
  void GetData(CodriverMessageVoiceRecord& out) const;
  const CObjectId& GetMessage() const { return m_message; }
  bool IsPending() const { return m_pending; }
  void SetPending(bool pending) { m_pending = pending; }

 private:
  CObjectId m_message;
  bool m_pending = true;
};

class CodriverSplitTimeNotification : public CodriverMessageNotification {
 public:
  explicit CodriverSplitTimeNotification(const CObjectId& message = CObjectId(""))
      : CodriverMessageNotification(kSplitTime, message) {}
};

class CodriverRaceNotification : public CodriverMessageNotification {
 public:
  explicit CodriverRaceNotification(const CObjectId& message = CObjectId(""))
      : CodriverMessageNotification(kRace, message) {}
};

// The damage notifications a controller has still to hand out.
class CodriverDamagesNotificationList {
 public:
  // A copy at the end; a full array first grows to twice its count, at least 16.
  bool Append(const CodriverDamagesNotification& notification);
  int Count() const { return m_items.Count(); }
  const CodriverDamagesNotification& operator[](int i) const { return m_items[i]; }
  void Clear() { m_items.Clear(); }

 private:
  KIV::CGrowableArray<CodriverDamagesNotification> m_items;
};
