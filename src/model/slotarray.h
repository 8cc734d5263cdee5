#pragma once

#include <QList>

#include <cstddef>

namespace quorlin {

// A densely packed, zero-based array of child records with a fixed capacity.
// Entries 0 .. size()-1 are valid; inserting moves later entries up, removing
// moves them down. Every way in is checked against the capacity, so no caller
// can store a 257th screen.
template <typename T, int Capacity> class SlotArray {
public:
    static constexpr int capacity() { return Capacity; }

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.isEmpty(); }
    bool full() const { return size() >= Capacity; }

    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T* at(int i) { return i >= 0 && i < size() ? &items_[i] : nullptr; }
    const T* at(int i) const { return i >= 0 && i < size() ? &items_[i] : nullptr; }

    // Inserts at `pos` (0..size()); returns false and changes nothing when full
    // or when `pos` is out of range.
    bool insert(int pos, T value) {
        if (full() || pos < 0 || pos > size())
            return false;
        items_.insert(pos, std::move(value));
        return true;
    }
    bool append(T value) { return insert(size(), std::move(value)); }
    bool remove(int pos) {
        if (pos < 0 || pos >= size())
            return false;
        items_.removeAt(pos);
        return true;
    }
    // Keeps the first `n` entries.
    void truncate(int n) {
        if (n >= 0 && n < size())
            items_.resize(n);
    }
    void clear() { items_.clear(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const SlotArray& o) const { return items_ == o.items_; }

private:
    QList<T> items_;
};

} // namespace quorlin
