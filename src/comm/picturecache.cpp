/*
 * Shares converted pictures, under one mutex, among the screens of one kind (group, planes,
 * selector) across threads. Take returns a held picture, or waits on made_ while another thread
 * makes it, or makes it itself outside the lock. A new picture is kept only when it has later
 * takers and fits the byte limit. Each take lowers the entry's takersLeft and the last taker drops
 * it; Finish retires a screen and gives up its claims.
 */
#include "picturecache.h"

#include <algorithm>
#include <iterator>

namespace quorlin {

int PictureCache::AddScreen(int group, int planes, int selector) {
    const std::lock_guard<std::mutex> lock(mutex_);
    screens_.push_back({Kind{group, planes, selector}});
    return static_cast<int>(screens_.size()) - 1;
}

void PictureCache::Drop(std::map<Key, Entry>::iterator it) {
    bytes_ -= it->second.bytes;
    entries_.erase(it);
}

std::shared_ptr<const ConvertedPicture>
PictureCache::Take(int screen, int number, const std::function<ConvertedPicture()>& make) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Kind kind = screens_.at(screen).kind;
    const Key key = KeyOf(kind, number);
    for (;;) {
        auto it = entries_.find(key);
        if (it == entries_.end())
            break;
        if (it->second.making) {
            // After the wait the entry may be gone, because its make threw or it was not kept; the
            // loop then finds nothing and this thread makes the picture itself.
            made_.wait(lock);
            continue;
        }
        std::shared_ptr<const ConvertedPicture> picture = it->second.picture;
        screens_[screen].last = number;
        if (--it->second.takersLeft <= 0)
            Drop(it);
        return picture;
    }

    // The placeholder makes other takers of this key wait instead of making the picture twice.
    entries_[key].making = true;
    lock.unlock();
    std::shared_ptr<const ConvertedPicture> picture;
    try {
        picture = std::make_shared<const ConvertedPicture>(make());
    } catch (...) {
        lock.lock();
        entries_.erase(key);
        made_.notify_all();
        throw;
    }
    lock.lock();
    ++conversions_;
    screens_[screen].last = number;
    // Those of the kind still to come to this number take it from here.
    int takers = 0;
    // The maker's own last is already number, so it is not counted. Example: other screens of the
    // kind at last 2 and 5, taking number 4, give one taker.
    for (const Screen& s : screens_)
        if (s.active && s.kind == kind && s.last < number)
            ++takers;
    const qint64 bytes = picture->data.buffer.size();
    auto it = entries_.find(key);
    if (takers > 0 && bytes_ + bytes <= byteLimit_) {
        it->second.making = false;
        it->second.picture = picture;
        it->second.takersLeft = takers;
        it->second.bytes = bytes;
        bytes_ += bytes;
        peak_ = std::max(peak_, bytes_);
    } else {
        entries_.erase(it);
    }
    made_.notify_all();
    return picture;
}

void PictureCache::Finish(int screen) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Screen& me = screens_.at(screen);
    // A second Finish changes nothing, so no claim is given up twice.
    if (!me.active)
        return;
    me.active = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = it->second;
        const bool mine = Kind{std::get<0>(it->first), std::get<1>(it->first),
                               std::get<2>(it->first)} == me.kind &&
                          std::get<3>(it->first) > me.last;
        // Taken before Drop, since erasing from a map invalidates only the erased iterator.
        auto next = std::next(it);
        // A picture still being made counts its takers when it is done.
        if (mine && !e.making && --it->second.takersLeft <= 0)
            Drop(it);
        it = next;
    }
}

int PictureCache::conversions() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return conversions_;
}

qint64 PictureCache::heldBytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

qint64 PictureCache::peakBytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}

} // namespace quorlin
