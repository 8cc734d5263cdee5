#pragma once

#include "model/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quorlin {

// What AddClockField adds: 1 analogue clock; 2 date and time; 3 date;
// 4 weekday and time; 5 weekday; 6 time.
enum ClockPreset {
    ClockPresetAnalogue = 1,
    ClockPresetDateTime,
    ClockPresetDate,
    ClockPresetWeekdayTime,
    ClockPresetWeekday,
    ClockPresetTime,
};

// Adds a clock field with `preset` to the item under the cursor, after
// `CurClock`; with an area selected (SelKind 4) a text item is put into the area
// first. Returns the refusal message to show, empty when the field was added or
// the selection allows nothing. The caller rebuilds the trees and the panel.
QString AddClockField(Session& s, int preset, const QDateTime& now);

// The entries of the clock menu; each adds its lines in order.
enum class ClockMenuEntry {
    Analogue,   // "模拟时钟"
    Digital,    // "数字时钟": date and time
    TwoLines,   // "双行时钟": date; weekday and time
    ThreeLines, // "三行时钟": date; weekday; time
};
// The messages of the lines that were refused, in order.
QStringList AddClockMenuFields(Session& s, ClockMenuEntry entry, const QDateTime& now);

// What the clock panel shows of the clock field under the cursor.
struct ClockFieldView {
    // The field as stored, except that a field without a start or end time
    // shows the present moment (a save then stores it).
    TClockFieldPage field;
    // The first screen shows full colour: the digital colour lists are longer.
    bool fullColour = false;
    int areaWidth = 0;
    int areaHeight = 0;
    int itemWidth = 0;
    int itemHeight = 0;
};

// The view of the clock field under the cursor, read without writing the
// session; false when no clock field is there.
bool ViewClockField(const Session& s, const QDateTime& now, ClockFieldView& view);

// The built-in format for `kind` and format index `mode` in `language`
// (1 English, 2 Traditional Chinese, else Simplified Chinese).
QString ClockFormatPreset(int kind, int mode, int language);

// The values of the digital clock panel that its save reads.
struct DigitalClockPanel {
    int kind = 0;   // ComClockFieldType
    int format = 0; // ComClockFieldStyle
    int size = 0;   // ComClockFieldSize
    int backColor = 0;
    int color = 0;
    int xIndex = 0; // ComClockFieldX: left div 8
    QString y;      // comClockFieldY
    QString text;   // txtClockValue
    QDate date;
    QTime time;
    // Written back by the save: the width list index and the height box.
    int widthIndex = 0;
    int height = 16;
};

// Saves the digital panel into the clock under the cursor; the field's width
// follows the format's text width in the field's font. Returns true when the
// field was written (SelKind 6 with a clock selected).
bool SaveDigitalClock(Session& s, DigitalClockPanel& panel);

// The values of the analogue clock panel.
struct AnalogueClockPanel {
    int style = 0; // dial style
    QString x;
    QString y;
    QString size;   // dial size, the width box
    QString height; // follows the size as typed
    int lineWidth = 0;
    QString length1;
    QString length2;
    QString length3;
    int width1 = 0;
    int width2 = 0;
    int width3 = 0;
    int color1 = 0;
    int color2 = 0;
    int color3 = 0;
    int circleColor = 0;
    int markColor = 0;
};

// A typed dial size above 9 sets the height box and the three hand lengths.
void SetDialSize(AnalogueClockPanel& panel);

// Saves the analogue panel into the clock under the cursor; returns true when written.
bool SaveAnalogueClock(Session& s, const AnalogueClockPanel& panel);

} // namespace quorlin
