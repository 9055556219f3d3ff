// Loads skeleton data from our JSON format (docs/formats/skeleton.md).
// Called by the asset catalogue on the main thread. A broken file gives one error line in the log that
// names the file and the element, and a null result: the game runs on without that skeleton.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.h"

namespace grooble {

// Answers whether an image region (an atlas sprite name) exists. Null accepts every region.
using RegionLookup = std::function<bool(std::string_view region)>;

struct SkeletonLoadResult {
    std::shared_ptr<const SkeletonData> data;  // null on failure
    std::string error;                         // the logged line on failure, else empty
    explicit operator bool() const { return data != nullptr; }
};

class SkeletonLoader {
public:
    // Reads and parses `path`; messages name the path.
    static SkeletonLoadResult LoadFile(const std::string& path, const RegionLookup& regions = nullptr);
    // Parses JSON text; messages name `source`.
    static SkeletonLoadResult Parse(std::string_view json, std::string_view source,
                                    const RegionLookup& regions = nullptr);

private:
    struct Parser;
};

}  // namespace grooble
