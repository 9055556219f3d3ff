#include "engine/core/Object.h"

namespace grooble {
namespace {
// Process-wide so that a handle from an engine of an earlier test can never resolve to an
// object of a later one: generations only grow.
struct Registry {
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots{Slot{}};  // index 0 is never used
    std::vector<uint32_t> freeList;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() {
    Registry& r = Reg();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    r.slots[index].object = this;
    handle_ = {index, r.slots[index].generation};
}

Object::~Object() {
    Registry& r = Reg();
    auto& slot = r.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    r.freeList.push_back(handle_.index);
}

Object* Object::Resolve(ObjectHandle h) {
    if (h.generation == 0) return nullptr;
    Registry& r = Reg();
    if (h.index >= r.slots.size()) return nullptr;
    const auto& slot = r.slots[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
}

}  // namespace grooble
