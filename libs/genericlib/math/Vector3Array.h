#pragma once
// A table of three-float entries in the engine's aligned array block (count, element size and raw
// block address just before element 0), every entry (0, 0, 0). The reflected records of three reals
// that default to zero are made the same way. Free with KIV::Metadata::DeleteArray.
#include "genericlib/math/GVector.h"

// Null when the block cannot be made (a negative or too large count, no memory); 0 gives a valid
// block holding no entry.
KIV::GVector3* AllocateZeroedVector3Array(int count);
