// quorlin-cli preview, and the simulator playing what quorlin-cli send gave it.
#include "support/freeport.h"
#include "support/simprocess.h"
#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The example project that the send and preview runs below all use; the path climbs out of the
// test data folder into the examples.
const QString kWelcome = QStringLiteral(QUORLIN_TEST_DATA "/../../examples/welcome.qn3");
// One fixed clock time, passed as --at to the simulator, the send and the preview, so clock items
// draw the same digits in every GIF and the frames can be compared pixel for pixel.
const QString kAt = QStringLiteral("2026-12-16 10:00:00");

// Frames and their delays as parallel lists, index for index, so two animations compare both in
// content and in timing.
struct Gif {
    QList<QImage> frames;
    QList<int> delays;
};

Gif ReadGif(const QString& path) {
    Gif gif;
    QImageReader reader(path);
    QImage frame;
    // Reads until the reader fails, so a missing or broken file gives an empty Gif and not an
    // error; callers check the frame count first.
    while (reader.read(&frame)) {
        // A common pixel format lets frames from two different writers compare equal when their
        // pixels match.
        gif.frames.append(frame.convertToFormat(QImage::Format_RGB32));
        // Taken right after each read, so the wait stored at an index belongs to the frame stored
        // at that index.
        gif.delays.append(reader.nextImageDelay());
    }
    return gif;
}

// The example's first screen shows red and green (two colour planes) on a
// row-plane controller, as the simulator's default model does. The simulator
// also shows the sign in its window meanwhile (offscreen here).
TEST(Preview, SimulatorPlaysWhatTheSendGaveItLikeThePreview) {
    QTemporaryDir dir;
    const QString simGif = dir.filePath(QStringLiteral("sim.gif"));
    const QString cliGif = dir.filePath(QStringLiteral("cli.gif"));
    const QString address = QStringLiteral("127.0.31.40");
    // Two colour planes, a three-second recording from the fixed time, and the sign shown in a
    // window while it plays.
    SimProcess sim(address,
                   {QStringLiteral("--colors"), QStringLiteral("2"), QStringLiteral("--record"),
                    simGif, QStringLiteral("--seconds"), QStringLiteral("3"),
                    QStringLiteral("--at"), kAt, QStringLiteral("--show"),
                    // the command line draws in English here (no language
                    // chosen, not a Chinese system): the sign's clock values
                    // take the English clock font too
                    QStringLiteral("--clock-font"), QStringLiteral("Times New Roman")});
    ASSERT_TRUE(sim.started());
    // A free local UDP port keeps concurrent runs from clashing on the sending side.
    const CliRun send =
        RunCli({QStringLiteral("send"), kWelcome, QStringLiteral("--udp"), address,
                QStringLiteral("--local-port"), QString::number(quorlin::test::FreeUdpPort()),
                QStringLiteral("--at"), kAt});
    ASSERT_EQ(send.code, 0) << send.out.toStdString() << send.err.toStdString();
    // Stopping waits for the recording to finish; the simulator's output then reports anything it
    // lacked as "missing", as the next test shows.
    ASSERT_EQ(sim.Stop(), 0) << sim.output().toStdString();
    EXPECT_FALSE(sim.output().contains(QStringLiteral("missing"))) << sim.output().toStdString();

    const CliRun preview =
        RunCli({QStringLiteral("preview"), kWelcome, QStringLiteral("--seconds"),
                QStringLiteral("3"), QStringLiteral("--out"), cliGif, QStringLiteral("--at"), kAt});
    ASSERT_EQ(preview.code, 0) << preview.err.toStdString();

    const Gif a = ReadGif(simGif), b = ReadGif(cliGif);
    // Three seconds give three frames because the clock's seconds change once a second.
    ASSERT_EQ(a.frames.size(), 3); // the clock's seconds tick
    EXPECT_EQ(a.delays, b.delays);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (qsizetype i = 0; i < a.frames.size(); ++i)
        EXPECT_EQ(a.frames[i], b.frames[i]) << i;
    // At the default scale the sign is 256 by 64; the later --scale 2 run doubles this to 512 by
    // 128.
    EXPECT_EQ(a.frames[0].size(), QSize(256, 64));
    // Consecutive frames differ, so the recording is a ticking clock and not one still image
    // repeated.
    EXPECT_NE(a.frames[0], a.frames[1]);
}

TEST(Preview, PartialProgrammePlaysAndNamesWhatIsMissing) {
    QTemporaryDir dir;
    const QString simGif = dir.filePath(QStringLiteral("sim.gif"));
    const QString address = QStringLiteral("127.0.2.41");
    SimProcess sim(address, {QStringLiteral("--colors"), QStringLiteral("2"),
                             QStringLiteral("--record"), simGif, QStringLiteral("--seconds"),
                             QStringLiteral("1"), QStringLiteral("--at"), kAt});
    ASSERT_TRUE(sim.started());
    // the list alone: every picture it names is missing
    const CliRun send = RunCli({QStringLiteral("send"), kWelcome, QStringLiteral("--plan-only"),
                                QStringLiteral("--udp"), address, QStringLiteral("--local-port"),
                                QString::number(quorlin::test::FreeUdpPort())});
    ASSERT_EQ(send.code, 0) << send.out.toStdString() << send.err.toStdString();
    ASSERT_EQ(sim.Stop(), 0) << sim.output().toStdString();
    EXPECT_TRUE(
        sim.output().contains(QStringLiteral("record: area 1: picture or clock set 1 missing")))
        << sim.output().toStdString();
    const Gif a = ReadGif(simGif);
    ASSERT_EQ(a.frames.size(), 1);
    // Opaque black where the missing picture would have been drawn.
    EXPECT_EQ(a.frames[0].pixel(10, 10), 0xFF000000u);
}

TEST(Preview, WritesTheProgrammeAndRefusesBadInput) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("p.gif"));
    const CliRun ok =
        RunCli({QStringLiteral("preview"), kWelcome, QStringLiteral("--page"), QStringLiteral("1"),
                QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--scale"),
                QStringLiteral("2"), QStringLiteral("--out"), out, QStringLiteral("--at"), kAt});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    // value(0) yields a null image when no frame was read, so a failed write shows as a size
    // mismatch instead of an out-of-range access.
    EXPECT_EQ(ReadGif(out).frames.value(0).size(), QSize(512, 128));

    // Cutting the file to 10 bytes marks it; the size check after the loop shows that no failing
    // run overwrote it.
    QFile::resize(out, 10);
    // Exit code 2 for arguments that cannot be used at all (no --out, zero seconds, an unreadable
    // time), 1 for well-formed arguments naming what is not there (group 9, page 7, a folder that
    // does not exist).
    const struct {
        QStringList args;
        int code;
    } bad[] = {
        {{QStringLiteral("--seconds"), QStringLiteral("1")}, 2},
        {{QStringLiteral("--seconds"), QStringLiteral("0"), QStringLiteral("--out"), out}, 2},
        {{QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"), out,
          QStringLiteral("--at"), QStringLiteral("noon")},
         2},
        {{QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"), out,
          QStringLiteral("--group"), QStringLiteral("9")},
         1},
        {{QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"), out,
          QStringLiteral("--page"), QStringLiteral("7")},
         1},
        {{QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"),
          dir.filePath(QStringLiteral("none/p.gif"))},
         1},
    };
    for (const auto& b : bad) {
        const CliRun r = RunCli(QStringList{QStringLiteral("preview"), kWelcome} + b.args);
        EXPECT_EQ(r.code, b.code) << b.args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // nothing above touched the file already there
    EXPECT_EQ(QFileInfo(out).size(), 10);
}

} // namespace

const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
