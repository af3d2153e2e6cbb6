/*
 * Puts into words why a movie cannot be read and, in a separate step, reports it once and asks the
 * app to exit.
 */
#include "flow/layers/UnreadableMovie.h"

#include <cstdio>

#include "app/ZL_App.h"
#include "flow/layers/LayerManager.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/core/LogContext.h"

namespace Layers {

std::string DescribeUnreadableMovie(const char* movie, bool* archiveUnusable) {
  if (archiveUnusable != nullptr) *archiveUnusable = false;
  if (movie == nullptr || movie[0] == '\0') return "it has no name";
  char archive[CMixerRTLib::kPathSize];
  bool listed = false;
  // The archive comes first: when it is unusable the flag is set and no copy or loose file is
  // looked for.
  if (FindUnusableArchiveForPath(movie, archive, sizeof archive, &listed)) {
    if (archiveUnusable != nullptr) *archiveUnusable = true;
    return listed ? std::string("its archive \"") + archive + "\" is missing or damaged"
                  : std::string("its archive \"") + archive + "\" is not listed in \"mixfiles.lst\"";
  }
  if (CMixerRTLib* holder = FindArchiveContaining(movie, nullptr)) {
    // The text takes the path while the holder is still in use; the release comes after.
    std::string text = std::string("its copy in the archive \"") + holder->GetPath() + "\" is damaged";
    holder->ReleaseUse();
    return text;
  }
  if (FileExists(movie)) return "the file is there but damaged";
  return std::string();
}

void EndGameWithoutMovie(const char* what, const char* movie, const std::string& source, const char* stops) {
  static bool s_ended = false;
  if (s_ended) return;
  // Set before reporting, so later calls return silently even when there was no app to ask.
  s_ended = true;
  // A longer message is cut to 899 characters.
  char text[900];
  std::snprintf(text, sizeof text, "the movie \"%s\" of %s cannot be read: %s; %s and the game ends",
                movie != nullptr ? movie : "", what, source.c_str(), stops);
  LayerGroupLog().Error("%s", text);
  std::fprintf(stderr, "zeph: %s\n", text);
  if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
}

}  // namespace Layers
