/*
 * Saves queued screenshots from its own copy of the frame, so a later WritePng gives the same
 * picture until the next Present.
 */
#include "engine/render/HeadlessPresenter.h"

#include "engine/core/Log.h"

namespace grooble {

void HeadlessPresenter::Present(const Frame& frame) {
    last_.CopyFrom(frame);
    ++presented_;
    errors_.clear();
    // One entry per path, in request order.
    for (const std::string& path : pending_) errors_.push_back(last_.SavePng(path));
    pending_.clear();
}

std::string HeadlessPresenter::WritePng(const std::string& path) const {
    if (!HasFrame()) {
        std::string error = "screenshot \"" + path + "\": no frame has been presented yet";
        Log::Error(error);
        return error;
    }
    return last_.SavePng(path);
}

}  // namespace grooble
