#pragma once
// A page or a question whose movie cannot be read: the player sees nothing of it and can answer
// nothing on it, so nobody can play on. The game ends with an error naming the movie, what it is
// for and where it comes from (its archive that cannot be read, or its damaged copy in one that
// can).
#include <string>

namespace Layers {

// Where the movie comes from, as the error says it; `archiveUnusable` tells whether its whole
// archive cannot be read (missing, damaged or not listed), so that no other movie of it shows either.
// Empty when the game's data simply has no such movie (nothing is damaged).
std::string DescribeUnreadableMovie(const char* movie, bool* archiveUnusable);

// Ends the game with exit code 1, writing "the movie M of WHAT cannot be read: SOURCE; STOPS and the
// game ends" to the log and to standard error. Only the first call of a run reports and ends.
void EndGameWithoutMovie(const char* what, const char* movie, const std::string& source, const char* stops);

}  // namespace Layers
