/*
 * Carries out the picture panel's operations on a PicturePanelState and its TItemParam, without
 * widgets. ApplyPictureEdits is the central step: it writes the panel into the item and renders it
 * to count frames. For GIF files it also keeps GifFrameStr and GifFrameTime in step with the
 * panel's ticks and times. ChoosePicture and ToggleGifFrame end in it, and ShowGifItemInPanel
 * loads the panel from an item. Gamma moves between stored text and the 0..90 track bar through a
 * two-slope mapping.
 */
#include "pictureitemops.h"

#include "render/picturerender.h"
#include "render/tabletopicture.h"

#include "lang/genformfun.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorlin {

namespace {

QString JoinTimes(const QList<int>& times) {
    QStringList fields;
    fields.reserve(times.size());
    for (int t : times)
        fields << QString::number(t == 0 ? 1 : t);
    return fields.join(QLatin1Char(','));
}

QString JoinTicks(const QList<bool>& ticked) {
    QStringList fields;
    fields.reserve(ticked.size());
    for (bool t : ticked)
        fields << (t ? QStringLiteral("1") : QStringLiteral("0"));
    return fields.join(QLatin1Char(','));
}

double ItemGamma(const RenderContext& ctx, const TItemParam& item) {
    bool ok = false;
    // The item's own gamma text wins over the default; unparsable or infinite text gives 1.0.
    const double gamma =
        (item.gammaval.isEmpty() ? ctx.DefaultGamma : item.gammaval).trimmed().toDouble(&ok);
    return ok && std::isfinite(gamma) ? gamma : 1.0;
}

} // namespace

double GammaFromTrackPosition(int position) {
    position = std::clamp(position, kGammaTrackMin, kGammaTrackMax);
    // Two slopes meeting at 50: 25 gives 0.5, 60 gives 2.0, 90 gives 5.0.
    return position < 50 ? position / 50.0 : (position - 50) / 10.0 + 1.0;
}

int TrackPositionFromGamma(double gamma) {
    if (!std::isfinite(gamma))
        return 50;
    // Inverse mapping: 2.0 gives 60, 0.5 gives 25; NaN and infinities go to the middle.
    const double position = gamma >= 1.0 ? (gamma - 1.0) * 10.0 + 50.0 : gamma * 50.0;
    // The default rounding mode sends halves to the even neighbour.
    const double clamped =
        std::clamp(std::nearbyint(position), double(kGammaTrackMin), double(kGammaTrackMax));
    return int(clamped);
}

QString GammaText(double gamma) {
    // Fifteen significant digits in 'g' form drop trailing zeros, so 1.0 is written "1".
    return QString::number(gamma, 'g', 15);
}

bool IsGifPath(const QString& path) {
    return path.trimmed().right(4).toUpper() == QLatin1String(".GIF");
}

void ShowGifItemInPanel(const RenderContext& ctx, const TItemParam& item,
                        PicturePanelState& panel) {
    const QStringList flags = item.GifFrameStr.split(QLatin1Char(','));
    // txtPageCount holds frames minus one, and a negative count gives no frames. A missing or
    // non-"0" flag leaves a frame ticked, so "1,0" over three frames ticks the first and third.
    const int frames = std::max(0, item.txtPageCount + 1);
    panel.FrameTicked.clear();
    for (int i = 0; i < frames; ++i)
        panel.FrameTicked << !(i < flags.size() && flags[i] == QLatin1String("0"));
    panel.FT.clear();
    for (const QString& field : item.GifFrameTime.split(QLatin1Char(',')))
        panel.FT << DigitsToInt(field);
    panel.SelectedFrame = item.currimg;
    panel.StayTimeText = QString::number(
        item.currimg >= 0 && item.currimg < panel.FT.size() ? panel.FT[item.currimg] : 0);
    const double gamma = ItemGamma(ctx, item);
    panel.GammaText = GammaText(gamma);
    panel.GammaPosition = TrackPositionFromGamma(gamma);
}

void ApplyPictureEdits(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, TItemParam& item, PicturePanelState& panel) {
    item.text = panel.FileBox;
    item.Horizontal = panel.Horizontal;
    item.Vertical = panel.Vertical;

    int effect = 0;
    if (ctx.labels)
        effect = IndexOfString(panel.EffectText, ctx.labels->Table(Lan::LanShowModeStr), 0);
    // The effect goes in the low seven bits and the running border adds 128, so effect 5 with the
    // border gives 133. Speed keeps the low byte, so 300 becomes 44.
    item.ShowMode = effect % 128 + (panel.RunningBorder ? 128 : 0);
    item.ShowSpeed = DigitsToInt(panel.SpeedText) % 256;

    panel.StayTimeText = DigitsOnly(panel.StayTimeText);
    const int stayTime = DigitsToInt(panel.StayTimeText);
    item.ShowTime = stayTime;
    item.currimg = panel.SelectedFrame;

    // The default gamma is stored before rendering so the item renders and saves with it.
    if (item.gammaval.isEmpty())
        item.gammaval = ctx.DefaultGamma;
    QList<int> delays;
    // Rendering without a target returns the frame count. currimg is clamped into 0..n-1, and an n
    // of 0 leaves it at -1.
    const int n = RenderPictureItem(ctx, g, p, a, item, -1, nullptr, &delays);
    item.txtPageCount = n - 1;
    if (item.currimg < 0)
        item.currimg = 0;
    if (item.currimg > n - 1)
        item.currimg = n - 1;

    // Non-GIF files stop here with frame flags and times unchanged.
    if (!IsGifPath(item.text))
        return;
    if (item.GifFrameStr.isEmpty()) {
        // A freshly chosen file: every frame keeps the file's own time, and
        // the stay-time box, which still holds the previous item's value,
        // takes the selected frame's time instead of overwriting it.
        panel.FT.clear();
        panel.FrameTicked.clear();
        for (int i = 0; i < n; ++i) {
            const int d = i < delays.size() ? delays[i] : 0;
            // A delay d becomes d * 10 and a delay of 0 becomes 10, so delays 5 and 0 give 50 and
            // 10.
            panel.FT << (d == 0 ? 10 : d * 10);
            panel.FrameTicked << true;
        }
        panel.StayTimeText = QString::number(panel.FT.value(item.currimg));
    } else {
        // The time list can be shorter than the frames when GifFrameTime was cut short.
        while (panel.FT.size() <= item.currimg)
            panel.FT << 0;
        // The stay-time box, already reduced to digits, becomes the selected frame's time.
        panel.FT[item.currimg] = stayTime;
    }
    item.GifFrameStr = JoinTicks(panel.FrameTicked);
    item.GifFrameTime = JoinTimes(panel.FT);
}

void SetGammaFromTrackBar(TItemParam& item, PicturePanelState& panel, int position) {
    panel.GammaPosition = std::clamp(position, kGammaTrackMin, kGammaTrackMax);
    panel.GammaText = GammaText(GammaFromTrackPosition(panel.GammaPosition));
    item.gammaval = panel.GammaText;
}

void SelectGifFrame(TItemParam& item, PicturePanelState& panel, int highestSelected) {
    // No selection (-1) selects frame 0.
    item.currimg = std::max(0, highestSelected);
    panel.SelectedFrame = item.currimg;
    panel.StayTimeText =
        QString::number(item.currimg < panel.FT.size() ? panel.FT[item.currimg] : 0);
}

void ToggleGifFrame(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                    const TItemScrParam& a, TItemParam& item, PicturePanelState& panel, int frame,
                    bool ticked) {
    // An out-of-range frame changes no tick, but the panel is still applied.
    if (frame >= 0 && frame < panel.FrameTicked.size())
        panel.FrameTicked[frame] = ticked;
    ApplyPictureEdits(ctx, g, p, a, item, panel);
}

void SetFrameTimes(TItemParam& item, PicturePanelState& panel) {
    const int time = DigitsToInt(panel.StayTimeText);
    // Only frames present in both lists change.
    for (int i = 0; i < panel.FrameTicked.size() && i < panel.FT.size(); ++i)
        if (panel.FrameTicked[i])
            panel.FT[i] = time;
    item.GifFrameTime = JoinTimes(panel.FT);
}

bool ChoosePicture(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, TItemParam& item, PicturePanelState& panel,
                   const std::optional<QString>& chosen, const TableToPictureFn& tableToPicture) {
    if (item.ItemType != 2)
        return true;
    // Clearing the GIF fields makes the next apply treat the file as freshly chosen and read its
    // times. When table conversion fails, the item keeps these cleared fields and no apply runs.
    if (chosen) {
        item.GifFrameStr.clear();
        item.GifFrameTime.clear();
        panel.FileBox = *chosen;
        if (IsTablePath(*chosen) && tableToPicture && !tableToPicture(item, *chosen))
            return false;
    }
    ApplyPictureEdits(ctx, g, p, a, item, panel);
    return true;
}

TItemParam ShownPictureItem(const RenderContext& ctx, const TItemParam& item) {
    TItemParam shown = item;
    // A txtPageCount below 0 still allows frame 0.
    shown.currimg = std::clamp(shown.currimg, 0, std::max(0, shown.txtPageCount));
    if (shown.gammaval.isEmpty())
        shown.gammaval = ctx.DefaultGamma;
    return shown;
}

} // namespace quorlin
