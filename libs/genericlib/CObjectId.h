#pragma once
// CObjectId, the engine's identifier of a name (kiv/core/ObjectId.h), and the game's parsing of lists
// of names into identifiers.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/ObjectId.h"

// Appends to out the identifier of each token of text, split at any of the delimiter characters
// (at most 15 are used; null means none). Runs of delimiters separate tokens, so no token is empty;
// tokens longer than 511 characters are cut there. False only when out could not grow.
bool ParseIdList(KIV::CGrowableArray<CObjectId>& out, const char* text, const char* delimiters);
