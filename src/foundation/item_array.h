// ItemArray: an array of item pointers or plain integers, in one of two modes.
//   append mode (mruMode 0): grows by growBy slots when full;
//   most-recent-first mode (mruMode 1): fixed capacity, the newest item in slot 0, the oldest
//   dropped when full (dropped, not freed: the array never frees the items it holds).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace tabrix {

template <typename T>
class ItemArray {
    static_assert(std::is_trivially_copyable_v<T>, "ItemArray holds pointers or integers");

  public:
    // `capacity` slots (not cleared), count 0, append mode.
    ItemArray(std::uint32_t initialCapacity, std::int32_t growStep)
        : capacity(initialCapacity),
          growBy(growStep),
          items(std::make_unique_for_overwrite<T[]>(initialCapacity)) {}
    ItemArray(const ItemArray&) = delete;
    ItemArray& operator=(const ItemArray&) = delete;

    void Add(T item) {
        lastAdded = item;
        if (mruMode) {
            // REQUIRES: capacity >= 2.
            if (count < capacity)
                ++count;
            for (std::uint32_t k = count - 1; k >= 1; --k)
                items[k] = items[k - 1];
            items[0] = item;
            return;
        }
        if (count + 1 > capacity) {
            const std::uint32_t grown = capacity + static_cast<std::uint32_t>(growBy);
            auto slots = std::make_unique<T[]>(grown);  // cleared
            for (std::uint32_t i = 0; i < count; ++i)
                slots[i] = items[i];
            items = std::move(slots);
            capacity = grown;
        }
        items[count++] = item;
    }

    // New, uninitialised slots; count unchanged and the old contents lost (sizes an index
    // before FillIdentity).
    void Resize(std::uint32_t newCapacity) {
        capacity = newCapacity;
        items = std::make_unique_for_overwrite<T[]>(newCapacity);
    }

    // count := capacity, slot i := start + i.
    void FillIdentity(T start) {
        count = capacity;
        for (std::uint32_t i = 0; i < capacity; ++i)
            items[i] = static_cast<T>(start + i);
    }

    T& operator[](std::uint32_t i) { return items[i]; }
    const T& operator[](std::uint32_t i) const { return items[i]; }

    // The fields, in the order the rest of the program knows them.
    std::uint32_t capacity = 0;
    std::int32_t mruMode = 0;
    std::int32_t growBy = 0;
    T lastAdded{};
    std::unique_ptr<T[]> items;
    std::uint32_t count = 0;
};

}  // namespace tabrix
