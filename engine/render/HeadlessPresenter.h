// The headless backend's presenter: keeps a copy of the last presented frame and writes it
// (or the next one) as PNG on request. Owned by the headless platform; main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/render/FramePresenter.h"

namespace grooble {

class HeadlessPresenter : public IFramePresenter {
public:
    void Present(const Frame& frame) override;

    bool HasFrame() const { return presented_ > 0; }
    const Frame& LastFrame() const { return last_; }
    uint64_t PresentedCount() const { return presented_; }

    // Writes the last presented frame now. Empty string, or the error (also logged).
    std::string WritePng(const std::string& path) const;
    // Writes the next presented frame to `path`; several requests all get that frame.
    void RequestScreenshot(std::string path) { pending_.push_back(std::move(path)); }
    // Errors of the screenshots written by the last Present, empty strings for success.
    const std::vector<std::string>& LastScreenshotErrors() const { return errors_; }

private:
    Frame last_;
    uint64_t presented_ = 0;
    std::vector<std::string> pending_;
    std::vector<std::string> errors_;
};

}  // namespace grooble
