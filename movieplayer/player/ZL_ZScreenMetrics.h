#pragma once
// The movie player's process-wide screen metrics (floats). From the constant base size 640 x 480 at
// start-up; the application sets the render size and the 1280 x 720 movie size when it starts the
// player.
namespace ZScreenMetrics {

inline constexpr float kBaseWidth = 640.0f;
inline constexpr float kBaseHeight = 480.0f;

// The base size (the render size once the application set it).
extern float g_fBaseWidth, g_fBaseHeight;
// The movie size, twice: one pair read by the display lists and characters, one by the render
// sections and the world code.
extern float g_fMovieWidth, g_fMovieHeight;
extern float g_fWorldMovieWidth, g_fWorldMovieHeight;
// Its reciprocal, and the scale (reciprocal times the base size).
extern float g_fInvMovieWidth, g_fInvMovieHeight;
extern float g_fScaleX, g_fScaleY;
// The 2D reference screen size: projected points map to these pixels.
extern float g_fReferenceWidth, g_fReferenceHeight;

// What the application does when it creates the player: the base size becomes the render size,
// both movie sizes 1280 x 720, the reciprocal 1/1280 and 1/720, the scale the render size over the
// movie size; the reference screen is the render size.
void SetRenderSize(float width, float height);
// Back to the start-up values (tests).
void Reset();

}  // namespace ZScreenMetrics
