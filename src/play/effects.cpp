#include "effects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorlin {

namespace {

QRgb At(const QImage* img, int x, int y) {
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return 0xFF000000u;
    return reinterpret_cast<const QRgb*>(img->constScanLine(y))[x];
}

// A 4x4 ordered pattern: the step at which each pixel of a 4x4 tile lights.
constexpr int kSnowRank[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

} // namespace

int StepMs(int speed) {
    return 10 * (17 - std::clamp(speed, 1, 16));
}

int EffectSteps(int code, int width, int height) {
    if (code < 0 || code > kMaxEffectCode)
        return 0;
    const EffectTiming& t = kEffectTimings[size_t(code)];
    switch (t.unit) {
    case StepUnit::None:
        return 0;
    case StepUnit::Width:
        return std::max(width, 0);
    case StepUnit::Height:
        return std::max(height, 0);
    case StepUnit::HalfWidth:
        return std::max((width + 1) / 2, 0);
    case StepUnit::Fixed:
        return t.fixedSteps;
    case StepUnit::Pile:
        return std::max((width + 7) / 8, 0) * std::max(height, 0);
    }
    return 0;
}

QRgb EffectPixel(int code, int step, int steps, int x, int y, int W, int H, const QImage* prev,
                 const QImage* next) {
    if (step >= steps)
        return At(next, x, y);
    const int k = std::max(step, 0);
    switch (code) {
    case 2: // the new picture slides in from the right over the old one
        return x + W - k < W ? At(next, x + W - k, y) : At(prev, x, y);
    case 15:
        return x - (W - k) >= 0 ? At(next, x - (W - k), y) : At(prev, x, y);
    case 3:
        return y + H - k < H ? At(next, x, y + H - k) : At(prev, x, y);
    case 16:
        return y - (H - k) >= 0 ? At(next, x, y - (H - k)) : At(prev, x, y);
    case 4:
        return x < k ? At(next, x, y) : At(prev, x, y);
    case 17:
        return x >= W - k ? At(next, x, y) : At(prev, x, y);
    case 6:
        return y < k ? At(next, x, y) : At(prev, x, y);
    case 18:
        return y >= H - k ? At(next, x, y) : At(prev, x, y);
    case 5:
        return x % 8 < k ? At(next, x, y) : At(prev, x, y);
    case 7:
        return y % 8 < k ? At(next, x, y) : At(prev, x, y);
    case 8:
        return k % 2 ? At(next, x, y) : 0xFF000000u;
    case 9: // the old picture is pushed out to the left by the new one
        return x + k < W ? At(prev, x + k, y) : At(next, x + k - W, y);
    case 12:
        return x < k ? At(next, x + W - k, y) : At(prev, x - k, y);
    case 10:
        return y + k < H ? At(prev, x, y + k) : At(next, x, y + k - H);
    case 13:
        return y < k ? At(next, x, y + H - k) : At(prev, x, y - k);
    case 11:
        return kSnowRank[y % 4][x % 4] < k ? At(next, x, y) : At(prev, x, y);
    case 14: {
        // 8-pixel column blocks fall in from the top one after another, left first
        const int block = H > 0 ? k / H : 0;
        const int fallen = H > 0 ? k % H : 0;
        if (x / 8 < block)
            return At(next, x, y);
        if (x / 8 > block)
            return At(prev, x, y);
        return y < fallen ? At(next, x, y + H - fallen) : At(prev, x, y);
    }
    case 19:
        return x >= W / 2 - k && x < W / 2 + k ? At(next, x, y) : At(prev, x, y);
    case 20:
        return x < k || x >= W - k ? At(next, x, y) : At(prev, x, y);
    case 21: // even rows come in from the left, odd rows from the right
        if (y % 2 == 0)
            return x - (W - k) >= 0 ? At(next, x - (W - k), y) : At(prev, x, y);
        return x + W - k < W ? At(next, x + W - k, y) : At(prev, x, y);
    case 22: // even columns come in from the top, odd columns from the bottom
        if (x % 2 == 0)
            return y - (H - k) >= 0 ? At(next, x, y - (H - k)) : At(prev, x, y);
        return y + H - k < H ? At(next, x, y + H - k) : At(prev, x, y);
    default:
        return At(next, x, y);
    }
}

namespace {

// Row y of `img` or null when the row is outside it.
const QRgb* Row(const QImage* img, int y) {
    if (!img || y < 0 || y >= img->height())
        return nullptr;
    return reinterpret_cast<const QRgb*>(img->constScanLine(y));
}

// out[x] = src[x + dx] for x in [x0, x1), black where src has no pixel.
void Span(QRgb* out, int x0, int x1, const QRgb* src, int srcWidth, int dx) {
    if (x1 <= x0)
        return;
    // [a, b): the x whose source pixel exists, copied as one block
    const qint64 a = src ? std::clamp<qint64>(-qint64(dx), x0, x1) : x1;
    const qint64 b = src ? std::clamp<qint64>(qint64(srcWidth) - dx, a, x1) : x1;
    std::fill(out + x0, out + a, 0xFF000000u);
    if (b > a)
        std::memcpy(out + a, src + a + dx, size_t(b - a) * sizeof(QRgb));
    std::fill(out + b, out + x1, 0xFF000000u);
}

// The effects that move or reveal whole rows or runs of a row, drawn a run at
// a time; the same pixels as EffectPixel. False for the others.
bool DrawRow(QRgb* line, int code, int k, int y, int W, int H, const QImage* prev,
             const QImage* next) {
    const int pw = prev ? prev->width() : 0, nw = next ? next->width() : 0;
    const QRgb* p = Row(prev, y);
    const QRgb* n = Row(next, y);
    switch (code) {
    case 2:
        Span(line, 0, k, n, nw, W - k);
        Span(line, k, W, p, pw, 0);
        return true;
    case 15:
        Span(line, 0, W - k, p, pw, 0);
        Span(line, W - k, W, n, nw, -(W - k));
        return true;
    case 4:
        Span(line, 0, k, n, nw, 0);
        Span(line, k, W, p, pw, 0);
        return true;
    case 17:
        Span(line, 0, W - k, p, pw, 0);
        Span(line, W - k, W, n, nw, 0);
        return true;
    case 9:
        Span(line, 0, W - k, p, pw, k);
        Span(line, W - k, W, n, nw, k - W);
        return true;
    case 12:
        Span(line, 0, k, n, nw, W - k);
        Span(line, k, W, p, pw, -k);
        return true;
    case 19: {
        const int a = std::clamp(W / 2 - k, 0, W), b = std::clamp(W / 2 + k, 0, W);
        Span(line, 0, a, p, pw, 0);
        Span(line, a, b, n, nw, 0);
        Span(line, b, W, p, pw, 0);
        return true;
    }
    case 20: {
        const int a = std::min(k, W), b = std::max(W - k, a);
        Span(line, 0, a, n, nw, 0);
        Span(line, a, b, p, pw, 0);
        Span(line, b, W, n, nw, 0);
        return true;
    }
    case 21:
        if (y % 2 == 0) {
            Span(line, 0, W - k, p, pw, 0);
            Span(line, W - k, W, n, nw, -(W - k));
        } else {
            Span(line, 0, k, n, nw, W - k);
            Span(line, k, W, p, pw, 0);
        }
        return true;
    case 3:
        Span(line, 0, W, y + H - k < H ? Row(next, y + H - k) : p, y + H - k < H ? nw : pw, 0);
        return true;
    case 16:
        Span(line, 0, W, y - (H - k) >= 0 ? Row(next, y - (H - k)) : p, y - (H - k) >= 0 ? nw : pw,
             0);
        return true;
    case 6:
        Span(line, 0, W, y < k ? n : p, y < k ? nw : pw, 0);
        return true;
    case 18:
        Span(line, 0, W, y >= H - k ? n : p, y >= H - k ? nw : pw, 0);
        return true;
    case 7:
        Span(line, 0, W, y % 8 < k ? n : p, y % 8 < k ? nw : pw, 0);
        return true;
    case 10:
        Span(line, 0, W, y + k < H ? Row(prev, y + k) : Row(next, y + k - H), y + k < H ? pw : nw,
             0);
        return true;
    case 13:
        Span(line, 0, W, y < k ? Row(next, y + H - k) : Row(prev, y - k), y < k ? nw : pw, 0);
        return true;
    case 8:
        Span(line, 0, W, k % 2 ? n : nullptr, nw, 0);
        return true;
    case 5:
    case 11:
    case 22: {
        // a pattern of pixels from the new and the old picture
        const QRgb* up = Row(next, y - (H - k));
        const QRgb* down = Row(next, y + H - k);
        for (int x = 0; x < W; ++x) {
            const QRgb* src = nullptr;
            int width = 0;
            if (code == 5 ? x % 8 < k : code == 11 ? kSnowRank[y % 4][x % 4] < k : false) {
                src = n;
                width = nw;
            } else if (code == 22 && x % 2 == 0 && y - (H - k) >= 0) {
                src = up;
                width = nw;
            } else if (code == 22 && x % 2 == 1 && y + H - k < H) {
                src = down;
                width = nw;
            } else {
                src = p;
                width = pw;
            }
            line[x] = src && x < width ? src[x] : 0xFF000000u;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void DrawEffect(QImage& out, const QRect& rect, int code, int step, int steps, const QImage* prev,
                const QImage* next) {
    const QRect r = rect.intersected(out.rect());
    if (r.isEmpty())
        return;
    const int W = rect.width(), H = rect.height();
    const bool still = step >= steps;
    // Whole rows when the area lies inside the sign; clipped areas go pixel
    // by pixel.
    const bool rows = r == rect;
    std::vector<QRgb> row(rows ? size_t(W) : 0);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int ay = y - rect.top();
        if (rows && still) {
            Span(line + r.left(), 0, W, Row(next, ay), next ? next->width() : 0, 0);
            continue;
        }
        if (rows && DrawRow(row.data(), code, std::max(step, 0), ay, W, H, prev, next)) {
            std::memcpy(line + r.left(), row.data(), size_t(W) * sizeof(QRgb));
            continue;
        }
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] = EffectPixel(code, step, steps, x - rect.left(), ay, W, H, prev, next);
    }
}

bool BorderLit(int position, int phase) {
    return ((position - phase) % 8 + 8) % 8 < 4;
}

void DrawRunningBorder(QImage& out, const QRect& rect, int phase) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const int W = rect.width(), H = rect.height();
    auto put = [&](int i, int x, int y) {
        x += rect.left();
        y += rect.top();
        if (x < 0 || y < 0 || x >= out.width() || y >= out.height())
            return;
        if (BorderLit(i, phase))
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] = kBorderColour;
    };
    // clockwise from the top-left corner: top row, right column, bottom row
    // backwards, left column upwards
    int i = 0;
    for (int x = 0; x < W; ++x)
        put(i++, x, 0);
    for (int y = 1; y < H; ++y)
        put(i++, W - 1, y);
    for (int x = W - 2; x >= 0 && H > 1; --x)
        put(i++, x, H - 1);
    for (int y = H - 2; y >= 1 && W > 1; --y)
        put(i++, 0, y);
}

} // namespace quorlin
