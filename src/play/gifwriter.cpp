/*
 * Records a Player's output as a looping animated GIF with giflib, writing through QSaveFile, so
 * the target is replaced only when commit succeeds. The player is sampled every kGifSampleMs. Each
 * sample is mapped to a fixed 256-colour palette, enlarged by `scale` through pixel replication,
 * and compared with the frame still pending. An identical sample lengthens that frame's delay
 * instead of adding a frame. Any giflib failure clears `ok`, which ends the sampling loop and
 * turns the result into an error.
 */
#include "gifwriter.h"

#include <QSaveFile>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorlin {

namespace {

// giflib's output callback. UserData is the QSaveFile handed to EGifOpen, and the byte count
// written is returned to giflib.
int WriteToSaveFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    return int(file->write(reinterpret_cast<const char*>(bytes), length));
}

// GIF delays are hundredths of a second in 16 bits.
constexpr int kMaxDelay = 65535;

} // namespace

// 3 bits of red, 3 of green and 2 of blue, each rounded to the nearest level. Pure red gives r =
// (255*7+127)/255 = 7, so the index is 7 << 5 = 224.
int GifPaletteIndex(QRgb c) {
    const int r = (qRed(c) * 7 + 127) / 255;
    const int g = (qGreen(c) * 7 + 127) / 255;
    const int b = (qBlue(c) * 3 + 127) / 255;
    return r << 5 | g << 2 | b;
}

// Inverse of GifPaletteIndex: each field is spread back over 0..255, so 224 gives (255, 0, 0).
QRgb GifPaletteColour(int index) {
    return qRgb(((index >> 5) & 7) * 255 / 7, ((index >> 2) & 7) * 255 / 7, (index & 3) * 255 / 3);
}

GifResult WritePlayerGif(const Player& player, const QString& path, int seconds, int scale,
                         const std::function<void(int, int)>& progress) {
    GifResult result;
    scale = std::clamp(scale, 1, 32);
    const QSize size = player.Size();
    const int W = size.width() * scale, H = size.height() * scale;
    // An empty player, or a scaled picture over 16384 pixels in either direction, is refused
    // before any file is opened.
    if (size.isEmpty() || W > 16384 || H > 16384) {
        result.error = QStringLiteral("nothing to play");
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    int err = 0;
    GifFileType* gif = EGifOpen(&file, WriteToSaveFile, &err);
    if (!gif) {
        result.error = QString::fromLatin1(GifErrorString(err));
        return result;
    }
    bool ok = true;
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = GifPaletteColour(i);
        colours[size_t(i)] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // GIF89 is selected because the loop and delay extensions below need it.
    EGifSetGifVersion(gif, true);
    ok = map && EGifPutScreenDesc(gif, W, H, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (ok) {
        // The NETSCAPE2.0 sub-block {1, 0, 0} sets a loop count of 0, which loops forever.
        static const GifByteType kLoop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }

    // `pending` holds the last distinct frame not yet written and `current` the one just sampled,
    // each as W*H palette indices.
    std::vector<GifByteType> pending, current(size_t(W) * H);
    int pendingDelay = 0;
    auto flush = [&]() {
        if (pending.empty() || !ok)
            return;
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, std::min(pendingDelay, kMaxDelay),
                                 NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, W, H, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < H; ++y)
            ok = EGifPutLine(gif, pending.data() + size_t(y) * W, W) == GIF_OK;
        ++result.frames;
    };

    // At least one sample is taken, even when `seconds` is 0 or negative.
    const int samples = std::max(1, seconds * 1000 / kGifSampleMs);
    QImage frame;
    for (int i = 0; ok && i < samples; ++i) {
        if (progress && i % 25 == 0)
            progress(i, samples);
        player.FrameInto(frame, qint64(i) * kGifSampleMs);
        for (int y = 0; y < size.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            // Source row y starts at output row y*scale, and each output row is W bytes.
            GifByteType* row = current.data() + size_t(y) * scale * W;
            for (int x = 0; x < size.width(); ++x)
                std::memset(row + size_t(x) * scale, GifPaletteIndex(line[x]), size_t(scale));
            for (int r = 1; r < scale; ++r)
                std::memcpy(row + size_t(r) * W, row, size_t(W));
        }
        // A repeat is merged only while the total delay still fits 16 bits. Past that, the same
        // picture starts a new frame.
        if (!pending.empty() && pending == current &&
            pendingDelay + kGifSampleMs / 10 <= kMaxDelay) {
            pendingDelay += kGifSampleMs / 10;
            continue;
        }
        // The previous frame must be written before `pending` is overwritten.
        flush();
        pending = current;
        pendingDelay = kGifSampleMs / 10;
    }
    // The last pending frame is written only here.
    flush();
    if (progress)
        progress(samples, samples);
    if (EGifCloseFile(gif, &err) != GIF_OK)
        ok = false;
    // errorString is empty when the failure came from giflib rather than the file, hence the
    // generic text.
    if (!ok || !file.commit()) {
        result.error = file.errorString().isEmpty() ? QStringLiteral("cannot write the GIF")
                                                    : file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace quorlin
