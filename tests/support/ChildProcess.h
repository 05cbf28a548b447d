#pragma once
// Programs of the project started by tests and benchmarks: a child whose standard output we read.
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace iw::test {

/// Starts `args[0]` with the arguments after it, its standard output into a pipe whose read end is
/// put in `output`; the child's id, or -1 when it could not be started.
inline pid_t startWithOutput(std::vector<std::string> args, int& output) {
    output = -1;
    int out[2];
    if (args.empty() || pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return -1;
    }
    output = out[0];
    return pid;
}

/// Reads the server's first line, "ironwake-server listening on 127.0.0.1:PORT", and closes the
/// pipe; the port, or 0 when the line did not come.
inline int readListeningPort(int output) {
    if (output < 0) return 0;
    std::string line;
    char c;
    while (read(output, &c, 1) == 1 && c != '\n') line += c;
    close(output);
    const auto colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

} // namespace iw::test
