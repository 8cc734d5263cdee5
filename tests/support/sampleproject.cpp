/*
 * Builds a fixed project in which every numeric field comes from one running counter and every
 * text is a base text followed by the next counter value, so no two fields hold the same value.
 * The counter is file-level state that SampleProject sets back to 1 on entry, so repeated calls
 * return equal projects. Because of that, the order of the N() calls decides which field gets
 * which number. The project has six card entries and two groups, each with two screens and two
 * pages. Every page has three areas of two items plus two splits, and only the first item of each
 * area carries two clock fields.
 */
#include "sampleproject.h"

using namespace quorlin;

namespace {
// Shared by N() and Txt(). SampleProject resets it, so the numbering restarts at 1 on every call.
int next = 1;
int N() {
    // Post-increment returns the current value and then advances it, so consecutive calls give 1,
    // 2, 3 and so on.
    return next++;
}
QString Txt(const char* base) {
    // Each text uses up one number. For example, Txt("card") while the counter stands at 57
    // returns "card57" and leaves the counter at 58.
    return QString::fromUtf8(base) + QString::number(N());
}
} // namespace

TProject SampleProject() {
    // Without this reset a second call would go on from where the first one stopped, and two
    // sample projects would then differ in every field.
    next = 1;
    TProject p;
    // Only the first six card entries are filled; entries past the count keep their default
    // values.
    p.cards.count = 6;
    for (int i = 0; i < p.cards.count; ++i) {
        TScrCardParam& c = p.cards.entries[i];
        // The elements of a braced initializer are evaluated left to right, so the numbers follow
        // the member order of the record. The last two numeric members are raised by 4 and 2, and
        // the trailing {} value-initialises the final member.
        c = {Txt("类型 "), N(), N(), N(), N(), N(), N(), N(), N(),     N(),     N(),
             N(),          N(), N(), N(), N(), N(), N(), N(), 4 + N(), 2 + N(), {}};
    }
    for (int gi = 0; gi < 2; ++gi) {
        TGroupParam g;
        // The name holds <, & and >, so a file format that escapes these characters has to bring
        // them back unchanged.
        g.GroupName = Txt("屏组 <&> ");
        g.width = N();
        g.height = N();
        g.SizeCheck = N();
        for (int si = 0; si < 2; ++si) {
            TScrParam s;
            s.ScrName = Txt("显示屏");
            s.ScrType = N();
            s.SendParam = {
                N(), Txt("10.0.0."), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), {}};
            s.CardParam = {Txt("card"), N(), N(), N(), N(), N(), N(), N(), N(),     N(),     N(),
                           N(),         N(), N(), N(), N(), N(), N(), N(), 4 + N(), 2 + N(), {}};
            g.screens.append(s);
        }
        for (int pi = 0; pi < 2; ++pi) {
            TPageParam pg;
            pg.pagename = Txt("显示页");
            pg.PageType = N();
            pg.Left = N();
            pg.Width = N();
            pg.Top = N();
            pg.Height = N();
            pg.showtime = N();
            for (int ai = 0; ai < 3; ++ai) {
                TItemScrParam a;
                a.ID = N();
                a.ItemscrName = Txt("区域");
                a.ItemscrType = N();
                a.Left = N();
                a.Width = N();
                a.Top = N();
                a.Height = N();
                for (int ii = 0; ii < 2; ++ii) {
                    TItemParam it;
                    it.ItemName = Txt("文本页");
                    it.ItemType = N();
                    it.Left = N();
                    it.Width = N();
                    it.Top = N();
                    it.Height = N();
                    // Negated so that negative offsets are carried through as well.
                    it.scrx = -N();
                    it.scry = -N();
                    // Rich text with line breaks, blanks and markup characters.
                    it.text =
                        QStringLiteral("{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0\\fcharset134 "
                                       "\\'cb\\'ce\\'cc\\'e5;}}\r\n\\f0 A<B>&\"'\\par\r\n  }  ") +
                        QString::number(N());
                    it.savestr = Txt("Qk0=");
                    it.txtPageCount = N();
                    it.currimg = N();
                    // Offset by 128 from the counter value instead of taking it plainly.
                    it.ShowMode = N() + 128;
                    it.ShowSpeed = N();
                    it.ShowTime = N();
                    it.Remark = N();
                    it.backColor = N();
                    it.Horizontal = N();
                    it.Vertical = N();
                    it.OneLine = N();
                    it.PicContinue = N();
                    it.MengWenShuPai = N();
                    // The frame list, frame times and gamma are formatted texts, so they take
                    // fixed values rather than counter text.
                    it.GifFrameStr = QStringLiteral("1,0,1");
                    it.GifFrameTime = QStringLiteral("100,20,5");
                    it.gammaval = QStringLiteral("1.5");
                    // The condition ii == 0 ends the loop at once for the second item, so only the
                    // first item of each area gets its two clocks.
                    for (int ci = 0; ii == 0 && ci < 2; ++ci) {
                        TClockFieldPage c;
                        c.ClockName = Txt("时钟");
                        c.ClockClass = N();
                        c.ClockType = N();
                        c.ClockMode = N();
                        c.left = N();
                        c.Top = N();
                        c.width = N();
                        c.height = N();
                        c.size = N();
                        c.backColor = N();
                        c.color = N();
                        c.FontID = N();
                        c.text = QStringLiteral("%c%y年%M月%d日 %h:%m:%s");
                        c.PicID = N();
                        // 2026-03-04 05:06:07 and a plain date.
                        c.PointDateTime =
                            ci == 0 ? 46085.0 + (5 * 3600 + 6 * 60 + 7) / 86400.0 : 46085.0;
                        c.X0 = N();
                        c.Y0 = N();
                        c.width0 = N();
                        c.height0 = N();
                        c.Length1 = N();
                        c.length2 = N();
                        c.length3 = N();
                        c.width1 = N();
                        c.width2 = N();
                        c.width3 = N();
                        c.color1 = N();
                        c.color2 = N();
                        c.color3 = N();
                        c.ClockColor = N();
                        c.ClockColor2 = N();
                        c.PenWidth = N();
                        it.clocks.append(c);
                    }
                    a.items.append(it);
                }
                pg.areas.append(a);
            }
            for (int si = 0; si < 2; ++si) {
                // Six counter values, then a value-initialised last member, for each split.
                TItemSplParam sp{N(), N(), N(), N(), N(), N(), {}};
                pg.splits.append(sp);
            }
            g.pages.append(pg);
        }
        p.groups.append(g);
    }
    return p;
}
