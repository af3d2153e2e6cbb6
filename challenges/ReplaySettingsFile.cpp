/*
 * Loads the replay settings record, keeps only its stream file size and stretches the stream file
 * to that length by writing one byte at its end.
 */
#include "challenges/ReplaySettingsFile.h"

#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/ReplaySettings.h"

namespace {

const KIV::LogContext& ReplaySettingsFileLog() {
  static const KIV::LogContext log("/GAME/CHALLENGES/REPLAY");
  return log;
}

}  // namespace

bool LoadReplaySettings(const char* fileName) {
  Replay::ReplaySettings* settings = LoadReplaySettingsRecord(fileName);
  if (settings == nullptr) return false;
  const KIV::int32 size = settings->GetStreamFileSize();
  // The size has been copied out, as the record must not be read after this call.
  Replay::DeleteReplaySettings(settings);
  if (size <= 0) return true;

  // Created or emptied: a longer file of an earlier run is cut back to the configured size.
  KIV::FileOutputStream file(kReplayStreamFileName);
  if (!file.IsOpen()) {
    ReplaySettingsFileLog().Warning("the replay stream file \"%s\" cannot be opened: it is not sized",
                                    kReplayStreamFileName);
    return false;
  }
  const unsigned char zero = 0;
  // For a size of 1000 the seek goes to offset 999, so the single byte makes the file exactly 1000
  // bytes long.
  if (!file.SeekTo(static_cast<KIV::int64>(size) - 1) || !file.Write(&zero, 1) || !file.Close()) {
    ReplaySettingsFileLog().Warning("the replay stream file \"%s\" could not be given %d bytes",
                                    kReplayStreamFileName, static_cast<int>(size));
    return false;
  }
  return true;
}
