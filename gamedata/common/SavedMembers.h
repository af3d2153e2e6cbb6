#pragma once
// The save system writes only members flagged saved. A saved root (the profile, a game-mode
// configuration) saves every reflected member of itself and of the records it embeds, so the flag is
// set once over the whole tree of the root's class instead of by hand on each member.
namespace KIV::Metadata {
class Class;
}

namespace GameData {

// Flags every property of the class, of its parents and, recursively, of the classes its
// properties hold (records and owned pointers; for a pointer, every class of the family derived from
// the declared one that exists when this runs). Reference-only pointers are flagged but not entered.
// A class held by the tree that already flags some of its own members keeps its choice and is not
// entered; the root's own members are always flagged. Runs once
// per root, when its first object is made (every class of the program exists by then).
void FlagSavedMembers(const KIV::Metadata::Class* root);

}  // namespace GameData
