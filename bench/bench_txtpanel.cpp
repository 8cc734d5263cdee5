// Keystroke to preview in the text panel: one character of a 200-character
// text replaced in the editor, the item written back (RTF, sub-page recount)
// and the area drawn again in the preview. Compare with the baseline, one
// plain drawText of the same text, measured in the same run; the goal is one
// frame at 60 Hz.
#include "edit/editorcontroller.h"
#include "model/processmemory.h"
#include "model/session.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/rtfwriter.h"
#include "ui/pagecanvas.h"
#include "ui/txtpagepanel.h"

#include <QApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace quorlin;

namespace {

constexpr int kW = 512;
constexpr int kH = 128;

QString PlainText() {
    const QString words = QStringLiteral("欢迎光临 LED display 今日特价 Welcome 12:30 ");
    QString text;
    while (text.size() < 200)
        text += words;
    text.truncate(200);
    return text;
}

// Two sizes and colours, as an operator's text holds them.
QString RichText() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    const QString text = PlainText();
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("宋体")});
    big.setFontPointSize(12);
    big.setForeground(QColor::fromRgb(TextColorTable[1]));
    QTextCharFormat small = big;
    small.setFontPointSize(9);
    small.setForeground(QColor::fromRgb(TextColorTable[3]));
    for (int i = 0; i < text.size(); i += 20)
        cursor.insertText(text.mid(i, 20), (i / 20) % 2 ? small : big);
    return WriteRtf(doc);
}

// Processor time of this thread, so that other work on a shared machine
// counts against neither side of a ratio.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct PlainDrawText {
    QString plain = PlainText();
    QFont font = LedFont(QStringLiteral("宋体"), 12, false, false, false);
    QImage image{kW, kH, QImage::Format_RGB32};

    void Draw() {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(image.rect(), Qt::TextWordWrap, plain);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
};

// Seconds of one baseline drawText, measured in this run.
double DrawTextSeconds() {
    PlainDrawText base;
    base.Draw();
    constexpr int kRuns = 200;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i)
        base.Draw();
    return (CpuSeconds() - start) / kRuns;
}

void BM_PlainDrawText(benchmark::State& state) {
    PlainDrawText base;
    for (auto _ : state)
        base.Draw();
}
BENCHMARK(BM_PlainDrawText)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeToPreview(benchmark::State& state) {
    // The panel changes the project through the editor that holds it.
    EditorController controller;
    Session& s = controller.session();
    FillBuiltinTexts(s.labels, 0);
    SetFixedValueTables(s.labels, false);
    TGroupParam g;
    g.width = kW;
    g.height = kH;
    g.screens.append(TScrParam{});
    TPageParam p;
    TItemScrParam a;
    a.Width = kW;
    a.Height = kH;
    TItemParam item;
    item.ItemType = 1;
    item.Width = kW;
    item.Height = kH;
    item.ShowMode = 1;
    item.text = RichText();
    a.items.append(item);
    p.areas.append(a);
    g.pages.append(p);
    s.project.groups.append(g);
    s.cursor = {SelItem, 0, 0, 0, 0, 0, -1, -1};
    s.cursor.PrevSel = {SelItem, 0, 0, 0, 0, 0};

    PageCanvas canvas(s, controller);
    TxtPagePanel panel(s, controller, nullptr);
    panel.retranslate(s.labels);
    QObject::connect(&controller, &EditorController::projectChanged, &canvas,
                     [&canvas] { canvas.RefreshPagePreview(); });
    panel.Fill();
    canvas.RefreshPagePreview();
    auto* editor = panel.findChild<QTextEdit*>(QStringLiteral("txtPageContent"));
    const QChar keys[2] = {QLatin1Char('A'), QLatin1Char('B')};
    int n = 0;
    const double base = DrawTextSeconds();
    const double start = CpuSeconds();
    for (auto _ : state) {
        QTextCursor c(editor->document());
        c.setPosition(100);
        c.setPosition(101, QTextCursor::KeepAnchor);
        c.insertText(QString(keys[n++ % 2]));
        // Above 199 characters the text waits for the focus to leave; this is
        // the work it then does.
        panel.ApplyPendingText();
        benchmark::DoNotOptimize(canvas.areaPicture(0)->picture().constBits());
    }
    const double each =
        (CpuSeconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Processor time per keystroke and its ratio to one drawText of the text.
    state.counters["cpu_ms"] = each * 1e3;
    state.counters["x_drawText"] = each / base;
}
BENCHMARK(BM_KeystrokeToPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    PrepareLedFonts();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
