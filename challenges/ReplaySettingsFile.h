#pragma once
// The replay settings at start-up: the stream file that replays are recorded into is given its full
// size once, so that recording never has to grow it.

// The replay settings file of the game.
inline constexpr const char* kReplaySettingsFileName = "data\\ReplaySettings.xml";
// The stream file the replays are streamed to.
inline constexpr const char* kReplayStreamFileName = "cache:\\replay.bin";

// Reads the settings; when their stream file size is positive, the stream file is made that size
// (its last byte written as zero). False when the settings cannot be read or the file cannot be
// sized; a size of 0 leaves the file untouched and answers true.
bool LoadReplaySettings(const char* fileName = kReplaySettingsFileName);
