#pragma once
// The developer log: free text lines without levels. Lines go to stderr and, when the program was
// started with --log FILE, to that file as well.
#include <functional>
#include <string>
#include <vector>

namespace iw {

class Debug {
public:
    /// Writes one line to the developer log. Safe to call from any thread; lines are never interleaved.
    static void log(const std::string& line);

    /// Tests and tools observe the log through a listener; it receives every line after it is written.
    /// Returns an id for removeListener.
    static int addListener(std::function<void(const std::string&)> listener);
    static void removeListener(int id);

    /// Also append every line to this file (empty path: stop). Returns false when it cannot be opened.
    static bool setLogFile(const std::string& path);
    /// True once a line could not be written to the log file (a full disk, /dev/full); cleared by
    /// setLogFile.
    static bool logFileFailed();
    /// A short message for the player, drawn on screen over every scene for a few seconds (the frame
    /// loop's GUI pass) and written to the log. Safe to call from any thread.
    static void notifyPlayer(const std::string& text);
    struct Notice {
        std::string text;
        double postedAt; // seconds since the program started (wall clock)
    };
    /// The latest messages for the player, oldest first (at most a few are kept).
    static std::vector<Notice> playerNotices();
    /// Whether any notice was ever posted (a cheap test before playerNotices()).
    static bool hasPlayerNotices();

    /// Silence stderr (benchmarks); the listeners and the log file still get every line.
    static void setQuiet(bool quiet);
};

} // namespace iw
