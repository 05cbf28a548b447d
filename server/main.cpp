// ironwake-server: the room server of online play. One process, one thread for the game traffic.
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

#include "ServerHost.h"
#include "ServerOptions.h"

namespace {
// The only link between a signal and the running server: the handler just stores to this atomic,
// and main hands it to server.run.
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

int main(int argc, char** argv) {
    iw::server::HostOptions host;
    iw::server::ServerConfig config;
    std::string logFile, error;
    bool help = false;
    // Exit codes: 2 for a bad command line or an unwritable log file, 1 when the server cannot
    // listen, 0 after help or a normal stop.
    if (!iw::server::parseServerOptions(argc, argv, host, config, logFile, help, error)) {
        std::cerr << "ironwake-server: " << error << "\n" << iw::server::serverUsage();
        return 2;
    }
    if (help) {
        std::cout << iw::server::serverUsage();
        return 0;
    }
    std::ofstream logOut;
    if (!logFile.empty()) {
        logOut.open(logFile, std::ios::app);
        if (!logOut) {
            std::cerr << "ironwake-server: cannot write the log file " << logFile << "\n";
            return 2;
        }
    }
    // The logger below keeps a reference to this stream. logOut is declared before server and so
    // destroyed after it, which keeps that reference valid for the server's whole life.
    std::ostream& log = logFile.empty() ? std::cerr : logOut;
    host.log = [&log](const std::string& line) {
        std::time_t t = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
        log << stamp << " " << line << std::endl;
    };
    iw::server::ServerHost server(host, config);
    if (!server.listen(error)) {
        std::cerr << "ironwake-server: " << error << "\n";
        return 1;
    }
    // Installed only once listening has succeeded; until then both signals keep their default
    // action and end the process at once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    host.log("listening on " + host.host + ":" + std::to_string(server.port()));
    // Tests that ask for port 0 read the chosen one from this line.
    std::cout << "ironwake-server listening on " << host.host << ":" << server.port() << std::endl;
    server.run(g_stop);
    host.log("stopped");
    return 0;
}
