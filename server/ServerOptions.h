#pragma once
// The command line of ironwake-server.
#include <string>

#include "ServerHost.h"

namespace iw::server {

/// Parses argv into the host options and the room server's configuration. False with `error`.
bool parseServerOptions(int argc, const char* const* argv, HostOptions& host, ServerConfig& config,
                        std::string& logFile, bool& help, std::string& error);
/// Splits "HOST:PORT" (port 0..65535). False when it is not of that form.
bool parseHostPort(const std::string& text, std::string& host, std::uint16_t& port);
const char* serverUsage();

} // namespace iw::server
