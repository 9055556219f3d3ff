// The engine's plain text log: two levels, information and error.
// Tests install a LogCapture to read the lines. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace grooble {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    // Whether lines go to stderr while no capture is installed (on by default).
    static void SetEcho(bool echo);
    static void Write(LogLevel level, std::string_view text);
};

// Collects every line logged while it lives; captures nest (innermost and outer all receive).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Infos() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace grooble
