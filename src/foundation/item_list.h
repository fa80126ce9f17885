// ItemList: a singly linked list of item pointers with a built-in cursor.
//
// The list owns its items in one sense only: removing a node hands the item to the release
// function given to Init. Appending makes the new item current; ForEach leaves the cursor on
// the item whose call returned non-zero. Callers walk a list with Rewind(), Current(), Next().
#pragma once

#include <cstdint>

namespace tabrix {

template <typename T>
class ItemList {
  public:
    using ReleaseFunction = void (*)(T* item);

    struct Node {
        T* item;
        Node* next;
    };

    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { Clear(); }

    // All fields zero, the release function stored. The list must be empty.
    void Init(ReleaseFunction releaseFunction) {
        first = prev = cursor = last = nullptr;
        count = index = 0;
        release = releaseFunction;
    }

    // Adds the item at the end, makes it current and returns it.
    T* Append(T* item) {
        Node* node = new Node{item, nullptr};
        if (!first) {
            first = last = cursor = node;
            prev = nullptr;
        } else {
            prev = last;
            last->next = node;
            last = node;
            cursor = node;
        }
        ++count;
        index = count - 1;
        return item;
    }

    // Moves the cursor to the next node; false (nothing changed) at the end or without cursor.
    bool Next() {
        if (!cursor || !cursor->next)
            return false;
        prev = cursor;
        cursor = cursor->next;
        ++index;
        return index < count;
    }

    // Cursor to the first node (none when empty), index 0.
    void Rewind() {
        cursor = first;
        prev = nullptr;
        index = 0;
    }

    // REQUIRES: 0 <= position < count. Returns the item there and leaves the cursor on it.
    T* SeekTo(std::int32_t position) {
        Rewind();
        while (index != position && Next()) {
        }
        return Current();
    }

    // Calls fn(item) for every item in order; the first non-zero result ends the walk with the
    // cursor on that item and is returned. 0 when every call gave 0.
    template <typename Function>
    int ForEach(Function&& fn) {
        Rewind();
        for (std::int32_t i = 0; i < count; ++i) {
            if (const int result = fn(cursor->item))
                return result;
            Next();
        }
        return 0;
    }

    // Unlinks the current node, releases its item and returns the new count. The cursor moves
    // to the successor or, when there is none, to the node before.
    std::int32_t RemoveCurrent() {
        if (!cursor)
            return count;
        Node* removed = cursor;
        Node* successor = removed->next;
        if (prev)
            prev->next = successor;
        if (removed == first)
            first = successor;
        if (removed == last)
            last = prev;
        if (release)
            release(removed->item);
        delete removed;
        if (successor) {
            cursor = successor;
        } else {
            cursor = prev;
            // The node before the new cursor is found by a walk: the list links one way only.
            prev = nullptr;
            for (Node* n = first; cursor && n != cursor; n = n->next) {
                if (n->next == cursor) {
                    prev = n;
                    break;
                }
            }
        }
        if (index > 0)
            --index;
        --count;
        return count;
    }

    // Removes every item (releasing each).
    void Clear() {
        Rewind();
        while (count > 0)
            RemoveCurrent();
    }

    // Clear(), then deletes the list object itself when freeSelf is set.
    // REQUIRES for freeSelf: the list was allocated with new.
    void Destroy(bool freeSelf) {
        Clear();
        if (freeSelf)
            delete this;
    }

    T* Current() const { return cursor ? cursor->item : nullptr; }
    bool Empty() const { return count == 0; }

    // The fields, in the order the rest of the program knows them.
    Node* first = nullptr;
    Node* prev = nullptr;
    Node* cursor = nullptr;
    Node* last = nullptr;
    std::int32_t count = 0;
    std::int32_t index = 0;
    ReleaseFunction release = nullptr;
};

// The release function of lists whose items were made with new.
template <typename T>
void DeleteItem(T* item) {
    delete item;
}

}  // namespace tabrix
