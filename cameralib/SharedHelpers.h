#pragma once
// Three small routines that the camera records and much of the program share: deleting a reflected
// record, letting go of a held event node, and narrowing a wide text into a 64-character string.
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"

// The engine's fixed narrow string of 64 characters (63 and the terminator).
using CharString64 = KIV::TString<char, KIV::FixedArray<char, 64>>;

// Runs the object's virtual destructor and returns its memory to the engine allocator (kind 1, the
// source location passed through). The memory always goes back to the engine allocator: `allocator`
// is not used. Null does nothing.
template <class T>
void DeleteWithAllocator(T* object, const void* /*allocator*/, const char* file, int line, const char* function) {
  MemDeleteTagged(object, 0, file, line, function);
}

// Drops one reference of the node a holder refers to (and one of each ancestor, through the
// registry). The holder is left as it is, so releasing it twice drops two references: its owner
// releases once. A null node does nothing.
void UnregisterEventName(EventRegistry::EventNode* const& node);

// out = text narrowed (Latin-1, as the engine strings narrow; characters beyond it become '?'), cut to
// what fits. False, with out empty, when the text is null or converts to nothing.
bool WideToCharString(CharString64& out, const char16_t* text);
