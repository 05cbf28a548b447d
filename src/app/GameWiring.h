#pragma once
// What the program knows of the game: its component types, how a run starts, and what a run
// reports. Everything else in main is the platform.
#include "app/AppOptions.h"
#include "app/JsonWriter.h"

namespace iw {

/// Registers every component type of the engine and the game with the content loader.
void registerAllTypes();
/// Starts the run: the game scene the options ask for, or the intro. False (with a message on
/// stderr) when the options name something that does not exist.
bool startRun(const AppOptions& options);
/// Adds the game's fields to the report (game kind, outcome, kills, coins…).
void addGameReport(JsonWriter& report);
/// True once the game has ended and the run may stop early (headless runs with --autopilot).
bool runFinished();

} // namespace iw
