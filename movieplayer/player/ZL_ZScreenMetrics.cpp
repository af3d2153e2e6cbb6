/*
 * Holds the player's size globals and the two functions that rewrite them. Both functions set the
 * whole group, so sizes, reciprocals and scales keep agreeing; a size assigned alone would leave
 * its reciprocal and scale stale.
 */
#include "movieplayer/player/ZL_ZScreenMetrics.h"

namespace ZScreenMetrics {

float g_fBaseWidth = kBaseWidth, g_fBaseHeight = kBaseHeight;
float g_fMovieWidth = kBaseWidth, g_fMovieHeight = kBaseHeight;
float g_fWorldMovieWidth = kBaseWidth, g_fWorldMovieHeight = kBaseHeight;
float g_fInvMovieWidth = 1.0f / kBaseWidth, g_fInvMovieHeight = 1.0f / kBaseHeight;
float g_fScaleX = g_fInvMovieWidth * kBaseWidth, g_fScaleY = g_fInvMovieHeight * kBaseHeight;
float g_fReferenceWidth = kBaseWidth, g_fReferenceHeight = kBaseHeight;

void SetRenderSize(float width, float height) {
  g_fBaseWidth = width;
  g_fBaseHeight = height;
  g_fMovieWidth = g_fWorldMovieWidth = 1280.0f;
  g_fMovieHeight = g_fWorldMovieHeight = 720.0f;
  g_fInvMovieWidth = 1.0f / 1280.0f;
  g_fInvMovieHeight = 1.0f / 720.0f;
  // Each axis scales on its own: 1920 x 1080 gives 1.5 and 1.5, while 1024 x 768 gives 0.8 and
  // about 1.07.
  g_fScaleX = width / 1280.0f;
  g_fScaleY = height / 720.0f;
  g_fReferenceWidth = width;
  g_fReferenceHeight = height;
}

void Reset() {
  g_fBaseWidth = g_fMovieWidth = g_fWorldMovieWidth = g_fReferenceWidth = kBaseWidth;
  g_fBaseHeight = g_fMovieHeight = g_fWorldMovieHeight = g_fReferenceHeight = kBaseHeight;
  g_fInvMovieWidth = 1.0f / kBaseWidth;
  g_fInvMovieHeight = 1.0f / kBaseHeight;
  // Reads the reciprocals just restored above, so it must follow them.
  g_fScaleX = g_fInvMovieWidth * kBaseWidth;
  g_fScaleY = g_fInvMovieHeight * kBaseHeight;
}

}  // namespace ZScreenMetrics
