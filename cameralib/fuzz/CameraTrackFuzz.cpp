// Fuzz target of the camera-track reader: any bytes as a track file, read by name through the game's
// file layer, then applied at times in and out of the track (none, negative, huge, not a number)
// round a turned target and recorded onto. The track never holds more frames than the file carries.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cameralib/CameraData.h"
#include "cameralib/VcrTrack.h"
#include "genericlib/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (!fuzzsupport::ServeFromRam("Fuzz.trk", data, size)) return 0;
  cameralib::VcrTrackRegistry registry;
  cameralib::BaseVcrTrack* track = registry.GetOrLoad("Fuzz.trk");
  auto* local = static_cast<cameralib::LocalVcrTrack*>(track);
  if (local->GetFrames().size() * 64 + 12 > size && !local->IsEmpty()) std::abort();

  cameralib::SZL_CameraData context;
  KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
  m.m[0][0] = 0.0f;
  m.m[0][2] = -1.0f;
  m.m[2][0] = 1.0f;
  m.m[2][2] = 0.0f;
  m.m[3][0] = 12.0f;
  const float length = track->GetLength();
  const float times[] = {0.0f, -1.0f, 0.5f * length, length, 2.0f * length, 1e30f, NAN, INFINITY};
  for (float t : times) {
    context.m_TargetFrame.m_bReferenceStale = true;
    track->Apply(t, context);
  }
  cameralib::VcrTrackCursor cursor;
  cursor.SetRegistry(&registry);
  cursor.Play();
  context.m_fTimeStep = length > 0.0f && std::isfinite(length) ? length / 4.0f : 0.5f;
  for (int i = 0; i < 6; ++i) cursor.Update(context);
  track->Record(0.25f, context);
  if (track->IsEmpty()) std::abort();
  fuzzsupport::ResetFileLayer();
  return 0;
}
