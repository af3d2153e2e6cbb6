#pragma once
// CZL_WaveForm: drives one looping sound from two inputs through two seven-point curves, a gain
// curve and a frequency curve, blended by two weight inputs. Outside a curve's range the sound stops
// unless that end of the curve is held.
#include "kiv/core/Types.h"

class CZL_Sound;

class CZL_WaveForm {
 public:
  static constexpr int kPointCount = 7;
  static constexpr int kNameSize = 256;
  static constexpr int kMinFreq = 200;
  static constexpr int kMaxFreq = 99999;

  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };

  explicit CZL_WaveForm(const char* name);
  CZL_WaveForm(const CZL_WaveForm&) = delete;
  CZL_WaveForm& operator=(const CZL_WaveForm& other);

  void SetSound(CZL_Sound* sound, bool bResetUsage);
  CZL_Sound* GetSound() const { return m_pSound; }
  void SetActive(bool active);
  bool IsActive() const { return m_bActive; }

  void SetGainInput(float v) { m_fGainInput = v; }
  void SetFreqInput(float v) { m_fFreqInput = v; }
  void SetGainWeightInput(float v);
  void SetFreqWeightInput(float v);
  void SetGainWeight(float v);
  void SetFreqWeight(float v);
  float GetGainWeight() const { return m_fGainWeight; }
  float GetFreqWeight() const { return m_fFreqWeight; }
  void SetGainWeightAdjuster(float v);
  void SetGainLimiter(float v);
  void SetGainGlobalWeight(float v);
  float GetGainGlobalWeight() const { return m_fGainGlobalWeight; }

  // One point of a curve; see the rule of order in the source.
  bool SetFreqPoint(int index, float x, float y, bool bReportOnly, bool bForce);
  bool SetGainPoint(int index, float x, float y, bool bReportOnly, bool bForce);
  Point GetFreqPoint(int index) const;
  Point GetGainPoint(int index) const;

  float CalculateGain() const;
  // Whole hertz from the frequency curve; -1 when the points are out of order.
  int CalculateFreq() const;
  void Update(KIV::uint32 elapsedMs);

  float GetLastGain() const { return m_fLastGain; }
  int GetLastFreq() const { return m_lastFreq; }
  // The rate of the attached sound, or of the last one (22050 before any).
  int GetSampleRate() const { return m_sampleRate; }

  Point m_freqPoints[kPointCount];
  Point m_gainPoints[kPointCount];
  int m_usage = -1;
  bool m_bLowFreqHold = false;
  bool m_bHighFreqHold = false;
  bool m_bLowGainHold = false;
  bool m_bHighGainHold = false;
  bool m_bInvertedFreqWeight = false;
  bool m_bInvertedGainWeight = false;
  int m_ownerValue = 0;
  float m_fWeightBias = 0.0f;

 private:
  bool SetPoint(Point* curve, int index, float x, float y, bool bReportOnly, bool bForce, const char* label);

  float m_fLastGain = 0.0f;
  int m_lastFreq = 22050;
  int m_sampleRate = 22050;
  float m_fGainInput = 0.0f;
  float m_fFreqInput = 0.0f;
  float m_fGainWeightInput = 0.0f;
  float m_fFreqWeightInput = 0.0f;
  float m_fGainWeight = 0.0f;
  float m_fFreqWeight = 0.0f;
  float m_fGainWeightAdjuster = 0.0f;
  float m_fGainLimiter = 1.0f;
  CZL_Sound* m_pSound = nullptr;
  bool m_bActive = false;
  float m_fGainGlobalWeight = 1.0f;
};
