/*
 * Starts the online end of a race, sends its messages and keeps a client's clock near the host's.
 * Start settles the host flag, has the derived class build entries and handlers, then attaches as
 * observer. The senders look the session up on every call, so they follow the online manager's
 * current one. UpdateClockOffset and AdjustFrameTime share the clock offset: the first measures
 * it, the second works it off one frame at a time.
 */
#include "online/race/GameOnlineManagerBase.h"

#include <algorithm>
#include <cmath>

#include "gamelib/race/RaceSettings.h"
#include "online/OnlineManagerBase.h"
#include "online/race/NetRaceAccess.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

GameOnlineManagerBase::GameOnlineManagerBase(OnlineManagerBase* onlineManager, INetRaceOnlineAccess* race)
    : m_pOnlineManager(onlineManager), m_pRace(race) {}

GameOnlineManagerBase::GameOnlineManagerBase(OnlineSessionBase* session, INetRaceOnlineAccess* race)
    : m_pFixedSession(session), m_pRace(race) {}

GameOnlineManagerBase::~GameOnlineManagerBase() = default;

OnlineSessionBase* GameOnlineManagerBase::GetSession() const {
  // With an online manager its answer counts even when it is null; the fixed session is no
  // fallback for it.
  if (m_pOnlineManager != nullptr) return m_pOnlineManager->GetSession();
  return m_pFixedSession;
}

void GameOnlineManagerBase::Start(const CAbsRaceSettings& settings) {
  if (m_bStarted) {
    DeactivateAbsentParticipants();
    return;
  }
  OnlineSessionBase* session = GetSession();
  // Settled before SetupParticipants and RegisterHandlers so that their overrides can already read
  // it.
  m_bIsHost = session != nullptr && session->IsHost();
  SetupParticipants(settings);
  RegisterHandlers(settings);
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) m_pRace->GetRaceObject()->AddObserver(this);
  if (session != nullptr) session->AddObserver(this);
  if (m_pOnlineManager != nullptr) m_pOnlineManager->AddObserver(this);
  m_bStarted = true;
}

bool GameOnlineManagerBase::Broadcast(NET::BitStream& stream, int mode) {
  OnlineSessionBase* session = GetSession();
  return session != nullptr && session->SendToAll(stream, mode);
}

bool GameOnlineManagerBase::SendToParticipant(NET::BitStream& stream, int entry, int mode) {
  OnlineSessionBase* session = GetSession();
  const Entry* target = GetEntry(entry);
  // For an AI rider the key holds the owner's id, so the message goes to the peer that owns him.
  return session != nullptr && target != nullptr && session->SendToPlayer(target->m_Id.m_PlayerId, stream, mode);
}

bool GameOnlineManagerBase::SendToHost(NET::BitStream& stream, int mode) {
  OnlineSessionBase* session = GetSession();
  return session != nullptr && m_HostId != 0 && session->SendToPlayer(m_HostId, stream, mode);
}

bool GameOnlineManagerBase::SendControl(KIV::uint8 id, int mode) {
  NET::BitStream stream;
  stream.WriteUInt8(id);
  return Broadcast(stream, mode);
}

KIV::uint32 GameOnlineManagerBase::GetMaxPeerRtt() const {
  const OnlineSessionBase* session = GetSession();
  if (session == nullptr) return 0;
  KIV::uint32 largest = 0;
  for (int i = 0; i < m_EntryCount; ++i) {
    const Entry* entry = m_Entries[i];
    if (entry == nullptr || !entry->IsConnected() || entry->Has(kFlagHalted) || entry->Has(kFlagInBox) ||
        entry->IsAI() || entry->m_LocalReplica) {
      continue;
    }
    largest = std::max(largest, session->GetPlayerRoundTrip(entry->m_Id.m_PlayerId));
  }
  return std::min<KIV::uint32>(largest, 5000);
}

namespace {

// The frame numbers of state batches travel in 20 bits.
constexpr KIV::uint32 kFrameBits = 20;

// Signed distance from b to a on the 20-bit circle, so order survives the wrap: a = 2, b = 1048575
// gives 3, and swapped 1048573, which is past half the circle and becomes -3.
KIV::int32 FrameDiff(KIV::uint32 a, KIV::uint32 b) {
  const KIV::uint32 mask = (1u << kFrameBits) - 1;
  const KIV::uint32 d = (a - b) & mask;
  return d >= (1u << (kFrameBits - 1)) ? static_cast<KIV::int32>(d) - static_cast<KIV::int32>(1u << kFrameBits)
                                       : static_cast<KIV::int32>(d);
}

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCorrectionThreshold = 0.033333335f;
constexpr float kCorrectionCooldown = 0.3333f;

}  // namespace

bool GameOnlineManagerBase::UpdateClockOffset(KIV::uint32 hostFrame, KIV::uint32 localFrame, KIV::uint32 rttMs) {
  // A repeat of the last host frame has distance 0 and is still taken as a new sample.
  if (m_bHostFrameKnown && FrameDiff(hostFrame, m_uHostFrame) < 0) return false;
  // Half the round trip is how old the host's frame is. With 100 ms that is 3 frames; host frame
  // 1000 at local frame 998 adds 2, so the sample is about 0.083 s and an offset of 0 moves to
  // about 0.042 s.
  const float latencyFrames = (static_cast<float>(rttMs) / 2.0f) / 16.666667f;
  const float sample = (latencyFrames + static_cast<float>(FrameDiff(hostFrame, localFrame))) * 0.016666668f;
  m_fClockOffset = 0.5f * m_fClockOffset + 0.5f * sample;
  m_uHostFrame = hostFrame;
  m_bHostFrameKnown = true;
  return true;
}

float GameOnlineManagerBase::AdjustFrameTime(float dt) {
  // A NaN must not reach the cooldown: it would stay there and the test below would never pass
  // again.
  if (m_bIsHost || !std::isfinite(dt)) return dt;
  m_fClockCooldown -= dt;
  if (std::fabs(m_fClockOffset) > kCorrectionThreshold && m_fClockCooldown <= 0.0f) {
    // A positive offset means the host is ahead, so this step is lengthened. The offset shrinks by
    // the same frame, or the correction would be applied twice: 0.042 s becomes 0.025 s, below the
    // threshold.
    if (m_fClockOffset > 0.0f) {
      m_fClockOffset -= kFrame;
      dt += kFrame;
    } else {
      m_fClockOffset += kFrame;
      dt -= kFrame;
    }
    m_fClockCooldown = kCorrectionCooldown;
  }
  if (m_fClockCooldown < 0.0f) m_fClockCooldown = 0.0f;
  return dt;
}

}  // namespace ONLINE
