// Bounded lock-free single-producer single-consumer queue. One thread pushes
// (the main thread for commands), one thread pops (the audio render thread).
// Storage is allocated once at construction; Push/Peek/Pop never allocate.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace grooble::audio {

template <typename T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "queue items are copied between threads");

public:
    // Capacity is rounded up to a power of two.
    explicit SpscQueue(size_t capacity) {
        size_t n = 2;
        while (n < capacity) n <<= 1;
        mask_ = n - 1;
        items_ = std::make_unique<T[]>(n);
    }

    // Producer thread. False when full (the item is not queued).
    bool Push(const T& item) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) > mask_) return false;
        items_[head & mask_] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread: the oldest item without removing it, or nullptr.
    const T* Peek() const {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return nullptr;
        return &items_[tail & mask_];
    }

    // Consumer thread: removes the item returned by Peek.
    void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool TryPop(T& out) {
        const T* item = Peek();
        if (!item) return false;
        out = *item;
        Pop();
        return true;
    }

    // Producer thread: queues as many of `n` items as fit, in order; returns how many.
    size_t PushMany(const T* items, size_t n) {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t room = mask_ + 1 - (head - tail_.load(std::memory_order_acquire));
        const size_t count = n < room ? n : room;
        for (size_t i = 0; i < count; ++i) items_[(head + i) & mask_] = items[i];
        head_.store(head + count, std::memory_order_release);
        return count;
    }

    // Consumer thread: takes up to `n` of the oldest items, in order; returns how many.
    size_t PopMany(T* out, size_t n) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t have = head_.load(std::memory_order_acquire) - tail;
        const size_t count = n < have ? n : have;
        for (size_t i = 0; i < count; ++i) out[i] = items_[(tail + i) & mask_];
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }

    size_t Capacity() const { return mask_ + 1; }

private:
    std::unique_ptr<T[]> items_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace grooble::audio
