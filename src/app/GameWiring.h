#pragma once
// What the program knows of the game: its component types, how a run starts, the automated
// fingers, and what a run reports. Everything else in main is the platform.
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/JsonWriter.h"

namespace iw {

class World;

class GameWiring {
public:
    GameWiring();
    ~GameWiring();

    /// Registers every component type of the engine and the game with the content loader.
    static void registerAllTypes();
    /// Installs the analytics service (events recorded in the data folder) and the networking
    /// service: the room server of --server, or one started in this process on loopback.
    void installServices(const AppOptions& options);
    /// The networking service's turn (the world's input pass): traffic and its callbacks.
    void serviceNetwork();
    /// Why the run cannot go on (an online game whose room server cannot be reached); empty if none.
    const std::string& failure() const;
    /// Loads the touch script and switches the autopilot on. False with `error` on a bad script.
    bool prepareInput(const AppOptions& options, std::string& error);
    /// Starts the run: the game scene the options ask for, or the intro. False with `error` when
    /// the options name something that does not exist.
    bool startRun(const AppOptions& options, std::string& error);
    /// The scripted and autopilot fingers of this frame (the world's input pass, headless).
    void feedInput();
    bool automatedInput() const;
    /// The script's typing, keys and screenshot files that came due in this frame's feed.
    struct ScriptRequests {
        std::string typed;
        std::vector<std::string> keys;
        std::vector<std::string> screenshots;
    };
    ScriptRequests takeScriptRequests();
    /// Without a window: the typing goes to the focused field and the keys are pressed at once.
    static void applyWithoutWindow(const ScriptRequests& requests);
    /// Adds the game's fields to the report (game kind, outcome, kills, coins, events…).
    void addGameReport(const AppOptions& options, JsonWriter& report);
    /// Called once per frame: collects the player's vehicle statistics.
    void sample();
    /// True once the game has ended and its end page would be showing (headless runs may stop).
    bool runFinished() const;

private:
    static void addComputerVehicles(JsonWriter& report);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace iw
