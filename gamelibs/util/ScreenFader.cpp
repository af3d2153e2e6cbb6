/*
 * Keeps a list of timed fades and blends them into one ARGB colour. Add and SetTime feed the list,
 * Advance moves the clocks and is where finished entries leave it, and GetColour only reads.
 * Callers name an entry by id because Advance erases from the vector and shifts positions; an
 * unknown or dropped id is ignored.
 */
#include "gamelibs/util/ScreenFader.h"

#include <cmath>

ScreenFader::ScreenFader() { m_entries.reserve(4); }

int32_t ScreenFader::Add(float duration) {
  FadeEntry entry;
  entry.duration = duration;
  entry.id = m_nextId++;
  m_entries.push_back(entry);
  return entry.id;
}

ScreenFader::FadeEntry* ScreenFader::Find(int32_t id) {
  for (FadeEntry& e : m_entries)
    if (e.id == id) return &e;
  return nullptr;
}

void ScreenFader::Release(int32_t id) {
  if (FadeEntry* e = Find(id)) {
    e->released = true;
    e->held = false;
  }
}

void ScreenFader::SetTime(int32_t id, float time) {
  if (FadeEntry* e = Find(id)) {
    e->held = true;
    e->time = time;
  }
}

void ScreenFader::ReleaseAll() {
  for (FadeEntry& e : m_entries) {
    e.released = true;
    e.held = false;
  }
}

void ScreenFader::Advance(float step) {
  for (size_t i = 0; i < m_entries.size();) {
    FadeEntry& e = m_entries[i];
    if (!e.held) e.time += step;
    // An unreleased entry waits at full colour. One released while still rising is not cut short:
    // with duration 2 and a release at time 1 it is full at 2 and dropped at 4.
    if (!e.released && e.time > e.duration) e.time = e.duration;
    if (e.released && e.time >= 2.0f * e.duration) {
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

uint32_t ScreenFader::GetColour() const {
  float b = 1.0f;
  for (const FadeEntry& e : m_entries) {
    float r;
    if (!(e.duration > 0.0f)) {
      // A zero-length fade is fully on until it is released and dropped.
      r = 0.0f;
    } else {
      const float c = e.time / e.duration;
      // r is the transparency: with duration 2, times 1 and 3 both give 0.5.
      r = c <= 1.0f ? 1.0f - c : 1.0f - (2.0f - c);
      if (r < 0.0f) r = 0.0f;
      if (r > 1.0f) r = 1.0f;
    }
    b *= r;
  }
  const uint32_t rgb = m_colour & 0x00FFFFFFu;
  if (b == 1.0f) return rgb;
  float d = 1.0f - b;
  if (m_exponent != 1.0f) d = std::pow(d, m_exponent);
  float alpha = static_cast<float>(m_colour >> 24) * d;
  // The negated test also turns a NaN into 0, which the integer cast below could not take.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 255.0f) alpha = 255.0f;
  return rgb | (static_cast<uint32_t>(alpha) << 24);
}
