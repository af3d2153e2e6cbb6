#pragma once
// A full-screen colour whose opacity follows a list of fade entries: each rises to the full colour
// over its duration, stays until released, then falls back over the same time and is dropped.
// Entries multiply their transparency, so overlapping fades never cancel each other.
#include <cstdint>
#include <vector>

class ScreenFader {
 public:
  struct FadeEntry {
    float time = 0.0f;
    float duration = 0.0f;
    int32_t id = 0;
    bool released = false;
    // The time is set from outside and does not advance.
    bool held = false;
  };

  ScreenFader();

  // Starts a new entry and returns its id (1, 2, ...; never reused).
  int32_t Add(float duration);
  void Release(int32_t id);
  // Holds the entry at the given time (its released flag stays).
  void SetTime(int32_t id, float time);
  void ReleaseAll();
  void Advance(float step);
  // The colour with its alpha scaled by the combined fade (alpha 0 without any fade).
  uint32_t GetColour() const;

  void SetColour(uint32_t argb) { m_colour = argb; }
  void SetExponent(float exponent) { m_exponent = exponent; }
  const std::vector<FadeEntry>& GetEntries() const { return m_entries; }

 private:
  FadeEntry* Find(int32_t id);

  uint32_t m_colour = 0xFF000000u;
  float m_exponent = 1.0f;
  std::vector<FadeEntry> m_entries;
  int32_t m_nextId = 1;
};
