#pragma once
// The size of a race's field as the database gives it ("RaceMaxMembersCount"), the one reader every
// grid and racing list is sized with.
namespace GameData {

// The most participants a session holds.
inline constexpr int kMaxSessionParticipants = 32;

// "RaceMaxMembersCount" clamped to 0 .. kMaxSessionParticipants; a value outside (-1 when the
// globals were never read) is logged as an error.
int GetRaceMemberSlotCount();

}  // namespace GameData
