// The in-process fuzz driver's view of one loader: a function that feeds it one input and
// says, in a few words, what became of it (the loader's error with its numbers blanked, or
// "ok"). The driver keeps a mutated input that gives an outcome not seen before, so inputs
// that reach new checks are mutated further. A target must not crash, hang or leak on any
// input; anything else it does is up to the loader. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

struct Target {
    std::string name;
    std::function<std::string(const Bytes& input)> run;
    // Seeds made in code (a file nested 200,000 levels deep is not worth committing).
    std::function<std::vector<Bytes>()> generated;
    // Files of the generated assets folder used as seeds (relative paths).
    std::vector<std::string> assetSeeds;
    std::vector<std::string> dictionary;  // tokens the mutator inserts; quoted strings of the seeds join them
    size_t maxLength = 64 * 1024;
    int timeoutSeconds = 20;  // per input
};

std::vector<Target> AllTargets(const std::string& assetsDir);

// Loader error text with digit runs replaced by '#', so "line 3" and "line 7" are one outcome.
std::string Outcome(const std::string& error);

}  // namespace fuzz
