#pragma once

#include "picturedata.h"

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace quorlin {

// A picture rendered and converted for one colour type and layout.
struct ConvertedPicture {
    PictureData data;
    int width = 0;
    int height = 0;
    // For a picture that carries clock fields and a send that keeps a
    // journal: the same picture with the clocks drawn at a fixed time, whose
    // digest changes with everything but the values the controller draws.
    std::optional<PictureData> stable;
};

// The pictures of a send to several screens at once, rendered and converted
// once per group, colour planes and layout selector and shared by the screens
// of that kind, which may run on different threads.
//
// Memory stays bounded without holding the whole programme: a picture is
// made when the first screen of its kind asks for it and kept only until
// every other screen of that kind that has not passed it yet has taken it
// (each screen asks for the group's pictures in rising number order). When
// screens run at the same pace a handful of pictures is held; when one lags
// far behind, what it has still to take is held, up to `byteLimit`; beyond
// that a picture is not kept, and the lagging screen makes its own copy.
class PictureCache {
public:
    explicit PictureCache(qint64 byteLimit = kDefaultByteLimit) : byteLimit_(byteLimit) {}

    static constexpr qint64 kDefaultByteLimit = 64ll * 1024 * 1024;

    // Registers a screen before the send starts; its number for Take and Finish.
    int AddScreen(int group, int planes, int selector);
    // Picture `number` for `screen`: the one made already, or `make`'s,
    // which runs on the caller's thread while other screens of the kind wait
    // for it.
    std::shared_ptr<const ConvertedPicture> Take(int screen, int number,
                                                 const std::function<ConvertedPicture()>& make);
    // The screen asks for nothing more (done, failed or cancelled): what
    // was kept only for it goes.
    void Finish(int screen);

    // How many pictures were made, and the most bytes held at once.
    int conversions() const;
    qint64 peakBytes() const;
    qint64 heldBytes() const;

private:
    using Kind = std::tuple<int, int, int>; // group, planes, selector
    struct Screen {
        Kind kind;
        int last = 0; // the last number taken
        bool active = true;
    };
    struct Entry {
        bool making = false;
        std::shared_ptr<const ConvertedPicture> picture;
        int takersLeft = 0;
        qint64 bytes = 0;
    };
    using Key = std::tuple<int, int, int, int>; // kind, number

    static Key KeyOf(const Kind& k, int number) {
        return {std::get<0>(k), std::get<1>(k), std::get<2>(k), number};
    }
    void Drop(std::map<Key, Entry>::iterator it);

    mutable std::mutex mutex_;
    std::condition_variable made_;
    std::vector<Screen> screens_;
    std::map<Key, Entry> entries_;
    qint64 byteLimit_;
    qint64 bytes_ = 0;
    qint64 peak_ = 0;
    int conversions_ = 0;
};

// What one screen's send takes its pictures from.
struct SharedPictures {
    PictureCache* cache = nullptr;
    int screen = -1;
};

} // namespace quorlin
