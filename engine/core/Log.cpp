/*
 * Sends each log line to every installed LogCapture, or to stderr when there is none and echo is
 * on. Captures register themselves on construction and leave on destruction, sharing one list of
 * plain pointers with Log.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace grooble {
namespace {
std::vector<LogCapture*>& Captures() {
    // Built on first use, so logging from another file's static initialiser works.
    static std::vector<LogCapture*> captures;
    return captures;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetEcho(bool echo) { Echo() = echo; }

void Log::Write(LogLevel level, std::string_view text) {
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    if (Echo() && Captures().empty()) {
        // A string_view need not end in a null, so its length is passed along.
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info] ",
                     static_cast<int>(text.size()), text.data());
    }
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Removal goes by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}
std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == LogLevel::Info) out.push_back(l.text);
    return out;
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
// Counts lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::Count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

}  // namespace grooble
