#pragma once

#include "render/rendercontext.h"

#include "model/scrparamunit.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorlin {

// What the picture panel holds for the item it shows: the values of its boxes,
// the frame list and the frame-time working list. The panel widgets copy
// themselves into this and back; the operations below act only on it and on
// the item.
struct PicturePanelState {
    QString FileBox;
    int Horizontal = 0; // placement box indexes
    int Vertical = 0;
    QString EffectText; // text of the effect box
    bool RunningBorder = false;
    QString SpeedText;
    QString StayTimeText;
    int SelectedFrame = 0;
    QList<bool> FrameTicked; // frame list entries, in frame order
    QList<int> FT;           // display time of every frame, milliseconds
    QString GammaText;       // read-only gamma box
    int GammaPosition = 50;  // track bar
};

// Track bar range; 1.0 sits in the middle.
constexpr int kGammaTrackMin = 0;
constexpr int kGammaTrackMax = 90;

// Gamma of a track position: position / 50 below 50, (position - 50) / 10 + 1 from 50 on.
double GammaFromTrackPosition(int position);
// The inverse, to the nearest whole position (halves to the even one), within the track range.
int TrackPositionFromGamma(double gamma);
// Gamma as the gamma box and `gammaval` write it ("0.6", "1", "3").
QString GammaText(double gamma);

// The picture item as its panel shows it: the selected frame within the
// frames and, without a stored gamma, the default one. The item is not
// written; the next change stores what was shown.
TItemParam ShownPictureItem(const RenderContext& ctx, const TItemParam& item);

// Fills the frame list, the frame times, the stay-time box, the selected frame
// and the gamma track from a GIF item: frames 1 to txtPageCount + 1, ticked
// unless their GifFrameStr field is "0"; one time per GifFrameTime field, its
// digits (empty gives 0).
void ShowGifItemInPanel(const RenderContext& ctx, const TItemParam& item, PicturePanelState& panel);

// Writes the panel into the item and recounts its frames. The first apply
// after a GIF was chosen (GifFrameStr empty) reads the frame times from the
// file, ticks every frame and shows the selected frame's time in the
// stay-time box; later applies write the box into the selected frame. The caller refreshes the
// preview and marks the project modified.
void ApplyPictureEdits(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                       const TItemScrParam& a, TItemParam& item, PicturePanelState& panel);

// Gamma track moved: the gamma box and `gammaval` take the new value.
void SetGammaFromTrackBar(TItemParam& item, PicturePanelState& panel, int position);

// A click in the frame list; `highestSelected` is the highest selected entry,
// -1 when none is selected.
void SelectGifFrame(TItemParam& item, PicturePanelState& panel, int highestSelected);

// Frame `frame` ticked or unticked; applies.
void ToggleGifFrame(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                    const TItemScrParam& a, TItemParam& item, PicturePanelState& panel, int frame,
                    bool ticked);

// Every ticked frame takes the stay-time box's time; GifFrameTime is rewritten.
void SetFrameTimes(TItemParam& item, PicturePanelState& panel);

// Converts a chosen spreadsheet file into the item's table picture (savestr);
// false when that failed.
using TableToPictureFn = std::function<bool(TItemParam& item, const QString& path)>;

// The file dialog's answer: `chosen` is the new path, or nothing when the
// dialog was cancelled. A new file empties the frame flags and times so that
// the next apply reads them from it; a workbook (IsTablePath) is turned into the table
// picture first. Apply runs afterwards, also when nothing was chosen, but not
// when the table picture failed (then false is returned). Does nothing for
// items that are not pictures.
bool ChoosePicture(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, TItemParam& item, PicturePanelState& panel,
                   const std::optional<QString>& chosen,
                   const TableToPictureFn& tableToPicture = {});

// Whether the panel's GIF-only controls (preview, frame count, frame list,
// change all frame times) show for this path.
bool IsGifPath(const QString& path);

} // namespace quorlin
