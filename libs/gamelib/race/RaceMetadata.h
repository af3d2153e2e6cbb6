#pragma once
// Builds the metadata classes of the race records once, at application start, so that data read by
// class name finds them. Returns the number of classes built.
int RegisterRaceMetadataClasses();
