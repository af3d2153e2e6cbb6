#pragma once
// replay::VehicleReplay: a recorded run of one vehicle, the data source of a ghost. It owns a frame
// buffer and the run's vehicle race record (the participant's results when the run was taken),
// records the bound vehicle once per step and plays its frames back once per step.
//
// Recording captures with CaptureReplayFrame(frame, vehicle), found for the frame type; the race
// record is refreshed from its source (the bound vehicle's results) as the run goes on.
#include <utility>

#include "gamelib/race/VehicleResults.h"
#include "gamelib/replay/SimpleFrameBuffer.h"
#include "kiv/core/Types.h"

class CZL_BaseVehicle;

namespace replay {

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual KIV::int32 GetFrameCount() const = 0;
  virtual KIV::int32 GetCapacity() const = 0;
  // True when the frame is refused.
  virtual bool Seek(KIV::int32 frame) = 0;
};

template <class T>
class VehicleReplay : public DataSource {
 public:
  static constexpr KIV::uint32 kVersion = 4;

  VehicleReplay() : m_pBuffer(MemNew<SimpleFrameBuffer<T>>()) {}
  ~VehicleReplay() override { MemDelete(m_pBuffer); }
  VehicleReplay(const VehicleReplay&) = delete;
  VehicleReplay& operator=(const VehicleReplay&) = delete;

  // ---- DataSource ----
  KIV::int32 GetFrameCount() const override { return m_pBuffer != nullptr ? m_pBuffer->GetCount() : 0; }
  KIV::int32 GetCapacity() const override { return m_pBuffer != nullptr ? m_pBuffer->GetCapacity() : 0; }
  // A frame the buffer takes also sets the playback time: frame / frame rate (0 at a rate of 0).
  bool Seek(KIV::int32 frame) override {
    if (m_pBuffer == nullptr || !m_pBuffer->Seek(frame)) return true;
    m_fPlaybackTime =
        m_uFramesPerSecond != 0 ? static_cast<float>(frame) / static_cast<float>(m_uFramesPerSecond) : 0.0f;
    return false;
  }
  // Seconds into the run where the last seek put the playback.
  float GetPlaybackTime() const { return m_fPlaybackTime; }

  bool SetCapacity(KIV::int32 capacity) { return m_pBuffer != nullptr && m_pBuffer->SetCapacity(capacity); }

  // The vehicle to record and the source of its race record (null: the replay only plays).
  void Bind(CZL_BaseVehicle* vehicle, const CAbsVehicleResults* results) {
    m_pVehicle = vehicle;
    m_pResultsSource = results;
  }

  // Sets the rate, clears the tick and the frames, stops playing, moves to frame 0 when asked; then
  // records when a vehicle is bound.
  void StartRecording(KIV::uint32 framesPerSecond, bool reset) {
    m_uFramesPerSecond = framesPerSecond;
    m_uTick = 0;
    if (m_pBuffer != nullptr) m_pBuffer->Clear();
    m_bPlaying = false;
    if (reset) Seek(0);
    m_bRecording = m_pVehicle != nullptr;
  }
  // Clears the recording flag and takes the race record from its source.
  void StopRecording() {
    m_bRecording = false;
    if (m_pResultsSource != nullptr) m_Record = *m_pResultsSource;
  }
  // Clears the tick, stops recording, moves to frame 0 when asked; plays when the position is before
  // the last frame.
  void StartPlayback(bool reset) {
    m_uTick = 0;
    m_bRecording = false;
    if (reset) Seek(0);
    m_bPlaying = m_pBuffer != nullptr && m_pBuffer->IsBeforeLast();
  }
  void StopPlayback() { m_bPlaying = false; }

  // Playing: one frame on, playing stops once the last frame was reached. Recording: stops at the
  // capacity, else captures the frame at the position, moves on and refreshes the race record.
  void Step() {
    if (m_pBuffer == nullptr) return;
    if (m_bPlaying) {
      ++m_uTick;
      if (m_pBuffer->IsBeforeLast()) {
        m_pBuffer->Seek(m_pBuffer->GetPosition() + 1);
      } else {
        m_bPlaying = false;
      }
    } else if (m_bRecording) {
      T* frame = m_pBuffer->GetPosition() < m_pBuffer->GetCapacity() ? m_pBuffer->TakeForWrite() : nullptr;
      if (frame == nullptr || m_pVehicle == nullptr) {
        m_bRecording = false;
        return;
      }
      ++m_uTick;
      CaptureReplayFrame(*frame, *m_pVehicle);
      m_pBuffer->Seek(m_pBuffer->GetPosition() + 1);
      if (m_pResultsSource != nullptr) m_Record = *m_pResultsSource;
    }
  }

  // Frame count / frames per second, in seconds (0 at a rate of 0).
  float GetDuration() const {
    return m_uFramesPerSecond != 0 ? static_cast<float>(GetFrameCount()) / static_cast<float>(m_uFramesPerSecond)
                                   : 0.0f;
  }

  // Exchanges frame buffers, race records and rates (not the versions, not the bound vehicles).
  void Swap(VehicleReplay& other) {
    std::swap(m_pBuffer, other.m_pBuffer);
    std::swap(m_uFramesPerSecond, other.m_uFramesPerSecond);
    CAbsVehicleResults record = m_Record;
    m_Record = other.m_Record;
    other.m_Record = record;
  }

  // The recorded frame at the position (null at the end or when empty); frame i.
  const T* GetCurrentFrame() const { return m_pBuffer != nullptr ? m_pBuffer->GetCurrent() : nullptr; }
  const T* GetFrame(KIV::int32 i) const { return m_pBuffer != nullptr ? m_pBuffer->GetFrame(i) : nullptr; }
  KIV::int32 GetPosition() const { return m_pBuffer != nullptr ? m_pBuffer->GetPosition() : 0; }
  SimpleFrameBuffer<T>* GetBuffer() const { return m_pBuffer; }

  bool IsPlaying() const { return m_bPlaying; }
  bool IsRecording() const { return m_bRecording; }
  KIV::uint32 GetTick() const { return m_uTick; }
  KIV::uint32 GetFramesPerSecond() const { return m_uFramesPerSecond; }
  void SetFramesPerSecond(KIV::uint32 fps) { m_uFramesPerSecond = fps; }
  KIV::uint32 GetVersion() const { return m_uVersion; }
  void SetVersion(KIV::uint32 version) { m_uVersion = version; }
  CAbsVehicleResults& GetRecord() { return m_Record; }
  const CAbsVehicleResults& GetRecord() const { return m_Record; }

 private:
  SimpleFrameBuffer<T>* m_pBuffer = nullptr;
  CZL_BaseVehicle* m_pVehicle = nullptr;
  const CAbsVehicleResults* m_pResultsSource = nullptr;
  bool m_bPlaying = false;
  bool m_bRecording = false;
  KIV::uint32 m_uTick = 0;
  float m_fPlaybackTime = 0.0f;
  KIV::uint32 m_uFramesPerSecond = 30;
  KIV::uint32 m_uVersion = kVersion;
  CAbsVehicleResults m_Record;
};

}  // namespace replay
