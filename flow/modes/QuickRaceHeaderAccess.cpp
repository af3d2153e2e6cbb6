/*
 * Keeps one creator pointer for the whole process; without one, asking for a header yields null.
 */
#include "flow/modes/QuickRaceHeaderAccess.h"

namespace {
QuickRaceSaveHeaderCreator g_pHeaderCreator = nullptr;
}

void SetQuickRaceSaveHeaderCreator(QuickRaceSaveHeaderCreator creator) { g_pHeaderCreator = creator; }

IQuickRaceSaveHeader* CreateQuickRaceSaveHeader() { return g_pHeaderCreator != nullptr ? g_pHeaderCreator() : nullptr; }
