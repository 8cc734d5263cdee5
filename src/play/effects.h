#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <array>

namespace quorlin {

// How the sign plays an entry effect. The controller's own timing is not
// published, so this is our preview of it, kept in this one place so that it
// can be tuned once a real sign has been measured: an effect advances one step
// per frame, and a frame lasts StepMs(speed) milliseconds.
//
// Effect codes as the items store them (the list carries code - 1):
//  1 instant        2 move in right->left   3 move in down->up
//  4 appear l->r    5 blinds left->right    6 appear up->down
//  7 blinds up->down 8 blink                9 push left (continuous)
// 10 push up       11 snow                 12 push right
// 13 push down     14 pile                 15 move in left->right
// 16 move in up->down 17 appear r->l       18 appear down->up
// 19 centre->sides 20 sides->centre        21 interlace rows
// 22 interlace columns. Any other code shows the picture at once.
enum class StepUnit {
    None,   // no steps: the picture is there at once
    Width,  // one step per pixel column of the area
    Height, // one step per pixel row
    HalfWidth,
    Fixed, // a fixed number of steps
    Pile,  // every 8-pixel column block falls the height of the area
};

struct EffectTiming {
    StepUnit unit;
    int fixedSteps;
};

inline constexpr int kMaxEffectCode = 22;

// Indexed by effect code 0..22.
inline constexpr std::array<EffectTiming, kMaxEffectCode + 1> kEffectTimings{{
    {StepUnit::None, 0},      // 0 not shown (never in a list)
    {StepUnit::None, 0},      // 1 instant
    {StepUnit::Width, 0},     // 2
    {StepUnit::Height, 0},    // 3
    {StepUnit::Width, 0},     // 4
    {StepUnit::Fixed, 8},     // 5 blinds: 8-pixel slats
    {StepUnit::Height, 0},    // 6
    {StepUnit::Fixed, 8},     // 7
    {StepUnit::Fixed, 6},     // 8 blink: off, on, off, on, off, on
    {StepUnit::Width, 0},     // 9
    {StepUnit::Height, 0},    // 10
    {StepUnit::Fixed, 16},    // 11 snow: a 4x4 ordered pattern, one rank a step
    {StepUnit::Width, 0},     // 12
    {StepUnit::Height, 0},    // 13
    {StepUnit::Pile, 0},      // 14
    {StepUnit::Width, 0},     // 15
    {StepUnit::Height, 0},    // 16
    {StepUnit::Width, 0},     // 17
    {StepUnit::Height, 0},    // 18
    {StepUnit::HalfWidth, 0}, // 19
    {StepUnit::HalfWidth, 0}, // 20
    {StepUnit::Width, 0},     // 21
    {StepUnit::Height, 0},    // 22
}};

// Milliseconds of one step at `speed` 1..16 (16 fastest): 10 x (17 - speed),
// 10 ms at 16 and 160 ms at 1. Speeds outside 1..16 are taken as the nearest.
int StepMs(int speed);

// Steps of effect `code` on an area of the given size.
int EffectSteps(int code, int width, int height);

// Pixel (x, y) of an area after `step` of `steps` steps of effect `code`,
// moving from `prev` (what the area showed before; null: black) to `next`.
// step >= steps gives `next`.
QRgb EffectPixel(int code, int step, int steps, int x, int y, int width, int height,
                 const QImage* prev, const QImage* next);

// Draws the area after `step` of the effect into `out` at `rect`.
void DrawEffect(QImage& out, const QRect& rect, int code, int step, int steps, const QImage* prev,
                const QImage* next);

// The running border: a one-pixel frame around the area whose lit dots flow
// clockwise, one position per step. Around the frame (clockwise from the
// top-left corner) position i is lit when (i - phase) mod 8 < 4.
inline constexpr QRgb kBorderColour = 0xFFFF0000u;
bool BorderLit(int position, int phase);
void DrawRunningBorder(QImage& out, const QRect& rect, int phase);

} // namespace quorlin
