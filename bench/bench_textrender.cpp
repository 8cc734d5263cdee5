#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/rtfreader.h"
#include "render/rtfwriter.h"
#include "render/textrender.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace quorlin;

namespace {

constexpr int kW = 512;
constexpr int kH = 128;

// 200 characters of mixed Chinese and Latin text in two sizes and colours,
// as the RTF a project stores.
QString Text() {
    static const QString rtf = [] {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        const QString words = QStringLiteral("欢迎光临 LED display 今日特价 Welcome 12:30 ");
        QString text;
        while (text.size() < 200)
            text += words;
        text.truncate(200);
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
    }();
    return rtf;
}

struct Item {
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;
    TItemParam item;
    RenderContext ctx;
    Item() {
        a.Width = item.Width = kW;
        a.Height = item.Height = kH;
        item.ItemType = 1;
        item.text = Text();
    }
};

// Baseline: one QPainter drawText of the same plain string into an image of
// the same size.
void BM_PlainDrawText(benchmark::State& state) {
    QTextDocument rich;
    ReadRtf(Text(), &rich);
    const QString plain = rich.toPlainText();
    const QFont font = LedFont(QStringLiteral("宋体"), 12, false, false, false);
    QImage image(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(image.rect(), Qt::TextWordWrap, plain);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainDrawText)->Unit(benchmark::kMicrosecond);

// Counting the sub-pages: a full layout without drawing, as every apply does.
void BM_CountSubPages(benchmark::State& state) {
    Item it;
    QImage bitmap;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, -2, &bitmap));
}
BENCHMARK(BM_CountSubPages)->Unit(benchmark::kMicrosecond);

void BM_RenderSubPage(benchmark::State& state) {
    Item it;
    QImage bitmap;
    for (auto _ : state) {
        RenderTextItem(it.ctx, it.g, it.p, it.a, it.item, 0, &bitmap);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_RenderSubPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    PrepareLedFonts();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
