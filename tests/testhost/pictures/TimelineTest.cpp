// The timeline picture drawn from recorded runs' JSON reports (fixture/), checked as a
// person's eyes cannot be: its size, and which of the legend's colours appear in which band
// of the picture, decoded from the PNG file by GDI+ independently of the drawing.
#include <windows.h>
// GDI+ needs the types of windows.h first.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testhost/base/FileText.h"
#include "testhost/pictures/TimelineLayout.h"
#include "testhost/pictures/TimelineLegend.h"
#include "testhost/pictures/TimelinePicture.h"
#include "tests/support/BuiltFiles.h"

namespace {

std::string FixturePath(const std::string& name) {
    return ToWindowsPath(std::string(TESSAVOK_TIMELINE_FIXTURES) + "/" + name);
}

std::string TempPngPath(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "tessavok-timeline-" + name + ".png";
}

// A run that never got as far as probing: its report has no series at all.
const char kRunWithoutProbes[] =
    R"({"processModel":"in","probePeriodMs":20,"hangTimeoutS":45,"timeline":{"endMs":480}})";

// A report file of fixture/, or the text itself when it starts with a brace.
Timeline ReadTimeline(const std::string& source) {
    std::string text = source[0] == '{' ? source : ReadFileFrom(FixturePath(source), 0);
    Timeline timeline;
    std::string error;
    EXPECT_TRUE(TimelineFromReport(text, timeline, error)) << source << ": " << error;
    return timeline;
}

TimelineLayout LayoutOf(const std::vector<Timeline>& timelines) {
    OwnedMemoryDc dc(CreateCompatibleDC(nullptr));
    TimelineCanvas canvas(dc.Get());
    return LayoutTimelines(timelines, canvas);
}

// The decoded picture, as another program would read the file.
class Picture {
public:
    explicit Picture(const std::string& path)
        : bitmap(std::wstring(path.begin(), path.end()).c_str()) {}
    bool Loaded() { return bitmap.GetLastStatus() == Gdiplus::Ok; }
    UINT Width() { return bitmap.GetWidth(); }
    UINT Height() { return bitmap.GetHeight(); }
    // The pixels of exactly that colour inside the rectangle.
    int Count(const RECT& rect, COLORREF colour) {
        int count = 0;
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            for (LONG x = rect.left; x < rect.right; ++x) {
                Gdiplus::Color pixel;
                bitmap.GetPixel(x, y, &pixel);
                count += RGB(pixel.GetR(), pixel.GetG(), pixel.GetB()) == colour;
            }
        }
        return count;
    }

private:
    Gdiplus::Bitmap bitmap;
};

// One colour that must (or must not) appear in one band of one run's panel.
struct BandColour {
    size_t panel;
    const char* band;
    RECT TimelinePanelLayout::*rect;
    const char* colourName;
    COLORREF colour;
    bool present;
};

struct TimelineCase {
    const char* name;
    std::vector<std::string> reports;
    std::vector<BandColour> bands;
};

void PrintTo(const TimelineCase& c, std::ostream* pOut) {
    *pOut << c.name;
}

using P = TimelinePanelLayout;
#define BAND(name) #name, &P::name
#define COLOUR(name) #name, name

const TimelineCase kCases[] = {
    {"InProcessDialogTest",
     {"in-okok.json"},
     {
         {0, BAND(calls), COLOUR(kTimelineCallColour), true},
         {0, BAND(dialogs), COLOUR(kTimelineDialogColour), true},
         {0, BAND(dialogs), COLOUR(kTimelineAnswerColour), true},
         {0, BAND(log), COLOUR(kTimelineLogColour), true},
         {0, BAND(input), COLOUR(kTimelineClickColour), true},
         {0, BAND(problems), COLOUR(kTimelineProblemColour), false},
         {0, BAND(browser), COLOUR(kTimelineProbeColour), true},
         {0, BAND(browser), COLOUR(kTimelinePeriodColour), true},
         // The second between the dialogs, without an answer on the browser's own thread.
         {0, BAND(browser), COLOUR(kTimelineStallColour), true},
         {0, BAND(calls), COLOUR(kTimelineStallLaneColour), true},
         // --hang-timeout 45 s lies far above a scale that ends at 10 s.
         {0, BAND(browser), COLOUR(kTimelineLimitColour), false},
         {0, BAND(browser), COLOUR(kTimelineProcessEndColour), false},
         // Without --input-probe there is no input strip, and its colours appear nowhere.
         {0, BAND(whole), COLOUR(kTimelineInputProbeColour), false},
         {0, BAND(whole), COLOUR(kTimelineFocusBlockColour), false},
     }},
    {"OutOfProcessHang",
     {"out-hung.json"},
     {
         {0, BAND(calls), COLOUR(kTimelineCallColour), true},
         {0, BAND(dialogs), COLOUR(kTimelineDialogColour), false},
         {0, BAND(problems), COLOUR(kTimelineProblemColour), true},
         // The browser window went on answering: a wait of a few probes is no stall.
         {0, BAND(browser), COLOUR(kTimelineProbeColour), true},
         {0, BAND(browser), COLOUR(kTimelineStallColour), false},
         {0, BAND(calls), COLOUR(kTimelineStallLaneColour), false},
         // The pings went unanswered up to --hang-timeout 3 s, then the process was ended.
         {0, BAND(pings), COLOUR(kTimelinePingColour), true},
         {0, BAND(pings), COLOUR(kTimelineStallColour), true},
         {0, BAND(pings), COLOUR(kTimelineLimitColour), true},
         {0, BAND(pings), COLOUR(kTimelineProcessEndColour), true},
         {0, BAND(calls), COLOUR(kTimelineProcessEndColour), true},
         {0, BAND(whole), COLOUR(kTimelineInputProbeColour), false},
         {0, BAND(whole), COLOUR(kTimelineFocusBlockColour), false},
     }},
    {"OutOfProcessInputProbe",
     {"out-probe.json"},
     {
         // The page's clicks waited for the plug-in process's sleeping thread through the
         // pause, and the move of the focus onto its window blocked the page's thread.
         {0, BAND(inputStrip), COLOUR(kTimelineInputProbeColour), true},
         {0, BAND(inputStrip), COLOUR(kTimelineStallColour), true},
         {0, BAND(inputStrip), COLOUR(kTimelinePeriodColour), true},
         {0, BAND(inputStrip), COLOUR(kTimelineFocusBlockColour), true},
         {0, BAND(browser), COLOUR(kTimelineInputProbeColour), false},
         {0, BAND(pings), COLOUR(kTimelineInputProbeColour), false},
         {0, BAND(pings), COLOUR(kTimelineFocusBlockColour), false},
         {0, BAND(pings), COLOUR(kTimelinePingColour), true},
     }},
    {"RunWithoutProbes",
     {kRunWithoutProbes},
     {
         {0, BAND(calls), COLOUR(kTimelineCallColour), false},
         {0, BAND(browser), COLOUR(kTimelineProbeColour), false},
         {0, BAND(browser), COLOUR(kTimelineStallColour), false},
         {0, BAND(browser), COLOUR(kTimelinePeriodColour), true},
     }},
    {"BothModelsOnOneScale",
     {"in-okok.json", "out-hung.json"},
     {
         {0, BAND(browser), COLOUR(kTimelineStallColour), true},
         {0, BAND(browser), COLOUR(kTimelinePingColour), false},
         {1, BAND(browser), COLOUR(kTimelineStallColour), false},
         {1, BAND(pings), COLOUR(kTimelinePingColour), true},
         {1, BAND(pings), COLOUR(kTimelineProcessEndColour), true},
         {0, BAND(whole), COLOUR(kTimelineInputProbeColour), false},
         {1, BAND(whole), COLOUR(kTimelineInputProbeColour), false},
     }},
    {"ProbedAndUnprobedOnOneScale",
     {"in-okok.json", "out-probe.json"},
     {
         {0, BAND(whole), COLOUR(kTimelineInputProbeColour), false},
         {1, BAND(inputStrip), COLOUR(kTimelineInputProbeColour), true},
         {1, BAND(inputStrip), COLOUR(kTimelineFocusBlockColour), true},
     }},
};

class TimelineTest : public ::testing::TestWithParam<TimelineCase> {
protected:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }
    ULONG_PTR token = 0;
};

TEST_P(TimelineTest, ColoursAppearInTheirBands) {
    const TimelineCase& c = GetParam();
    std::vector<Timeline> timelines;
    for (const std::string& report : c.reports) timelines.push_back(ReadTimeline(report));
    std::string path = TempPngPath(c.name);
    DeleteFileA(path.c_str());

    ASSERT_TRUE(SaveTimelinePng(path, timelines));

    TimelineLayout layout = LayoutOf(timelines);
    ASSERT_EQ(layout.panels.size(), timelines.size());
    {
        Picture picture(path);
        ASSERT_TRUE(picture.Loaded());
        EXPECT_EQ(picture.Width(), static_cast<UINT>(TimelineLayout::kWidth));
        EXPECT_EQ(picture.Height(), static_cast<UINT>(layout.height));
        for (const BandColour& band : c.bands) {
            const RECT& rect = layout.panels[band.panel].*band.rect;
            ASSERT_FALSE(IsRectEmpty(&rect)) << band.band;
            int count = picture.Count(rect, band.colour);
            if (band.present) {
                EXPECT_GT(count, 0)
                    << band.colourName << " missing from " << band.band << " of run " << band.panel;
            } else {
                EXPECT_EQ(count, 0)
                    << band.colourName << " in " << band.band << " of run " << band.panel;
            }
        }
    }
    DeleteFileA(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(RecordedRuns, TimelineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The stall is shaded where the record has it, and nowhere else on the strip.
TEST_F(TimelineTest, StallIsShadedWhereTheRecordHasIt) {
    Timeline timeline = ReadTimeline("in-okok.json");
    TimelineWait longest;
    long long length = 0;
    ASSERT_TRUE(LongestWait(timeline.browser, longest, length));
    ASSERT_GT(length, 900);
    std::string path = TempPngPath("stall");
    ASSERT_TRUE(SaveTimelinePng(path, {timeline}));
    TimelineLayout layout = LayoutOf({timeline});
    const RECT& strip = layout.panels[0].browser;
    auto column = [&](long long ms) {
        int x = layout.XOf(ms);
        return RECT{x, strip.top + 1, x + 1, strip.bottom - 1};
    };
    {
        Picture picture(path);
        long long middle = (longest.fromMs + longest.toMs) / 2;
        EXPECT_GT(picture.Count(column(middle), kTimelineStallColour), 0);
        EXPECT_GT(picture.Count(column(middle), kTimelineProbeColour), 0);
        EXPECT_EQ(picture.Count(column(longest.toMs + 300), kTimelineStallColour), 0);
        EXPECT_EQ(picture.Count(column(longest.fromMs - 100), kTimelineStallColour), 0);
    }
    DeleteFileA(path.c_str());
}

// A run cut short is marked where it ended, across its lanes; a run that ended by itself is not.
TEST_F(TimelineTest, ARunCutShortIsMarkedWhereItEnded) {
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "interrupted" : "ended by itself");
        Timeline timeline = ReadTimeline("in-okok.json");
        if (cutShort) timeline.cutShort = "interrupted";
        std::string path = TempPngPath("cut-short");
        ASSERT_TRUE(SaveTimelinePng(path, {timeline}));
        TimelineLayout layout = LayoutOf({timeline});
        const TimelinePanelLayout& panel = layout.panels[0];
        int x = layout.XOf(timeline.endMs);
        {
            Picture picture(path);
            for (const RECT* pLane : {&panel.calls, &panel.dialogs, &panel.log}) {
                RECT column = {x - 1, pLane->top + 1, x + 2, pLane->bottom - 1};
                EXPECT_EQ(cutShort, picture.Count(column, kTimelineProblemColour) > 0);
            }
        }
        DeleteFileA(path.c_str());
    }
}

TEST(TimelineFromReportTest, RefusesWhatIsNoReport) {
    const char* kTexts[] = {"", "{\"processModel\":\"in\"", "[1, 2]", "\"text\"", "{} {}"};
    for (const char* text : kTexts) {
        Timeline timeline;
        std::string error;
        EXPECT_FALSE(TimelineFromReport(text, timeline, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(TimelineFromReportTest, ReadsTheRecordedSeries) {
    Timeline in = ReadTimeline("in-okok.json");
    EXPECT_EQ(in.title, "in process");
    EXPECT_FALSE(in.hasPings);
    ASSERT_EQ(in.calls.size(), 1u);
    EXPECT_EQ(in.calls[0].label, "call 1 TestDlg: returned true");
    ASSERT_EQ(in.dialogs.size(), 2u);
    EXPECT_EQ(in.dialogs[1].label, "dialog 103: ok");
    EXPECT_GT(in.dialogs[1].markMs, in.dialogs[1].fromMs);
    ASSERT_EQ(in.logLines.size(), 4u);
    EXPECT_EQ(in.logLines[1].label, "9999");
    ASSERT_EQ(in.clicks.size(), 1u);
    EXPECT_EQ(in.browser.periodMs, 20);
    EXPECT_EQ(in.browser.limitMs, 45000);

    Timeline hung = ReadTimeline("out-hung.json");
    EXPECT_EQ(hung.title, "out of process");
    ASSERT_TRUE(hung.hasPings);
    EXPECT_EQ(hung.pings.limitMs, 3000);
    EXPECT_EQ(hung.browser.limitMs, 0);  // out of process a hang holds another thread
    ASSERT_FALSE(hung.pings.waits.empty());
    EXPECT_EQ(hung.pings.waits.back().toMs, -1);  // never answered
    EXPECT_GE(hung.processEnd.ms, 3000);
    EXPECT_EQ(WaitEnd(hung.pings, hung.pings.waits.back()), hung.processEnd.ms);
    ASSERT_FALSE(hung.problems.empty());
    EXPECT_EQ(hung.problems[0].ms, hung.processEnd.ms);
    EXPECT_FALSE(in.hasInput);
    EXPECT_FALSE(hung.hasInput);

    Timeline probed = ReadTimeline("out-probe.json");
    ASSERT_TRUE(probed.hasInput);
    EXPECT_EQ(probed.input.periodMs, 50);
    ASSERT_EQ(probed.input.waits.size(), 19u);
    // Not taken within its pause: it waited until the pause ended, as the report counts it.
    EXPECT_EQ(probed.input.waits[0].toMs, -1);
    EXPECT_EQ(WaitEnd(probed.input, probed.input.waits[0]), 1591);
    ASSERT_EQ(probed.focusBlocks.size(), 1u);
    EXPECT_EQ(probed.focusBlocks[0].ms, 602);
    EXPECT_EQ(probed.focusBlocks[0].label, "SetFocus blocked 960 ms");
    // A run without the probe lays out no input strip.
    EXPECT_TRUE(IsRectEmpty(&LayoutOf({in}).panels[0].inputStrip));
    EXPECT_FALSE(IsRectEmpty(&LayoutOf({probed}).panels[0].inputStrip));
}

// Each dialog's bar says how it ended: its answer, or that it went away with its plug-in
// process, whose end is the end of its bar.
TEST(TimelineFromReportTest, ADialogsBarSaysHowItEnded) {
    const std::string kReport =
        R"({"processModel":"out","probePeriodMs":20,"hangTimeoutS":3,"dialogs":[)"
        R"({"template":102,"shownMs":100,"closedMs":600,"answer":"ok","answeredMs":590,)"
        R"("goneWithProcess":false},)"
        R"({"template":103,"shownMs":700,"closedMs":3800,"answer":null,"goneWithProcess":true}],)"
        R"("timeline":{"endMs":4000}})";
    Timeline timeline = ReadTimeline(kReport);
    ASSERT_EQ(timeline.dialogs.size(), 2u);
    EXPECT_EQ(timeline.dialogs[0].label, "dialog 102: ok");
    EXPECT_EQ(timeline.dialogs[1].label, "dialog 103, gone with its process");
    EXPECT_EQ(timeline.dialogs[1].toMs, 3800);
}

// The browser window's longest stall, as the picture labels it, is the one the report's table
// gives: within the calls. Out of process the browser waits for the plug-in process to start
// before the call, which is no stall of a call.
TEST(TimelineFromReportTest, TheLongestStallIsCountedWithinTheCalls) {
    const std::string kReport =
        R"({"processModel":"out","probePeriodMs":20,"hangTimeoutS":45,)"
        R"("calls":[{"number":1,"method":"TestDlg","returned":true,"result":true,)"
        R"("startMs":200,"durationMs":1000,"stallLongestMs":50}],)"
        R"("timeline":{"endMs":1500,"probeWaits":[[10,135],[300,305],[1150,1210]]}})";
    Timeline timeline = ReadTimeline(kReport);
    TimelineWait longest;
    long long length = 0;
    ASSERT_TRUE(LongestWait(timeline.browser, longest, length));
    EXPECT_EQ(50, length);  // 1150 to the call's end at 1200, as stallLongestMs says
    EXPECT_EQ(1150, longest.fromMs);
    ASSERT_NE(nullptr, timeline.browser.countedWhere);
    EXPECT_STREQ("in a call", timeline.browser.countedWhere);
    // A run without calls has no stall of a call at all.
    Timeline none = ReadTimeline(
        R"({"processModel":"out","probePeriodMs":20,"timeline":{"endMs":500,"probeWaits":[[10,135]]}})");
    EXPECT_FALSE(LongestWait(none.browser, longest, length));
    // The plug-in process's pings count wherever they wait, as the report gives them.
    EXPECT_EQ(nullptr, timeline.pings.countedWhere);
}

// A run cut short says so at its end, and a run that ended by itself says nothing of the kind.
// The plug-in's top-level windows that are no dialogs share the dialogs' band while shown.
TEST(TimelineFromReportTest, OtherWindowsOfThePluginShareTheDialogsBand) {
    Timeline timeline = ReadTimeline(
        R"({"processModel":"in","exitStatus":1,"topWindows":[)"
        R"({"className":"MisbehavingPopup","dialog":false,"shownMs":120,"destroyedMs":620,)"
        R"("unexpected":true},)"
        R"({"className":"#32770","dialog":true,"shownMs":700,"destroyedMs":900},)"
        R"({"className":"MisbehavingLeftOpen","dialog":false,"shownMs":-1,"destroyedMs":-1},)"
        R"({"className":"MisbehavingOwner","dialog":false,"shownMs":50,"destroyedMs":-1,)"
        R"("unexpected":false}]})");
    ASSERT_EQ(timeline.dialogs.size(), 2u);
    EXPECT_EQ(timeline.dialogs[0].label, "window MisbehavingPopup: unexpected");
    EXPECT_EQ(timeline.dialogs[0].fromMs, 120);
    EXPECT_EQ(timeline.dialogs[0].toMs, 620);
    EXPECT_EQ(timeline.dialogs[1].label, "window MisbehavingOwner");
    EXPECT_EQ(timeline.dialogs[1].toMs, -1);
}

TEST(TimelineFromReportTest, ARunCutShortSaysHowItEnded) {
    struct {
        const char* name;
        std::string report;
        std::string cutShort;
    } const cases[] = {
        {"interrupted",
         R"({"processModel":"in","interrupted":true,"exitStatus":130,"timeline":{"endMs":900}})",
         "interrupted"},
        {"run limit", R"({"processModel":"in","interrupted":false,"exitStatus":6,"timeline":{}})",
         "ended by testhost's run limit"},
        {"ended by itself", R"({"processModel":"in","interrupted":false,"exitStatus":1})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cutShort, ReadTimeline(c.report).cutShort);
    }
    EXPECT_EQ("", ReadTimeline("in-okok.json").cutShort);
}

bool HasEntry(const std::vector<LegendItem>& items, const std::string& text) {
    for (const LegendItem& item : items) {
        if (item.text == text) return true;
    }
    return false;
}

// name | report | entries the legend must have | entries it must not have
struct LegendCase {
    const char* name;
    const char* report;
    std::vector<std::string> listed;
    std::vector<std::string> absent;
};

const LegendCase kLegendCases[] = {
    {"in_process",
     "in-okok.json",
     {"script call", "dialog, shown to closed", "dialog answered", "injected click",
      "browser window: time its probes waited", "probe period"},
     {"plug-in process's main thread: time its pings waited", "end of the plug-in process",
      "input probe: how long each click on the page waited", "problem seen (listed below its run)",
      "--hang-timeout"}},
    {"hung_out_of_process",
     "out-hung.json",
     {"plug-in process's main thread: time its pings waited", "end of the plug-in process",
      "probe or ping period"},
     {"input probe: how long each click on the page waited"}},
};

class TimelineLegendTest : public ::testing::TestWithParam<LegendCase> {};

TEST_P(TimelineLegendTest, ListsOnlyWhatThePictureDraws) {
    const LegendCase& c = GetParam();
    std::vector<Timeline> timelines = {ReadTimeline(c.report)};
    std::vector<LegendItem> items = LegendItems(timelines, LayoutOf(timelines).stripTopMs);
    for (const std::string& text : c.listed) EXPECT_TRUE(HasEntry(items, text)) << text;
    for (const std::string& text : c.absent) EXPECT_FALSE(HasEntry(items, text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Runs, TimelineLegendTest, ::testing::ValuesIn(kLegendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compared runs start their first call at the same place, and a caption says so; one run keeps
// its own times.
TEST(TimelineLayoutTest, ComparedRunsAlignAtTheirFirstCall) {
    std::vector<Timeline> timelines = {ReadTimeline("in-okok.json"),
                                       ReadTimeline("out-probe.json")};
    ASSERT_FALSE(timelines[0].calls.empty());
    ASSERT_FALSE(timelines[1].calls.empty());
    ASSERT_NE(timelines[0].calls[0].fromMs, timelines[1].calls[0].fromMs);
    TimelineLayout layout = LayoutOf(timelines);
    EXPECT_TRUE(layout.aligned);
    EXPECT_FALSE(IsRectEmpty(&layout.caption));
    EXPECT_EQ(layout.XOf(timelines[0].calls[0].fromMs + layout.panels[0].shiftMs),
              layout.XOf(timelines[1].calls[0].fromMs + layout.panels[1].shiftMs));
    EXPECT_EQ(layout.XOf(layout.alignMs),
              layout.XOf(timelines[0].calls[0].fromMs + layout.panels[0].shiftMs));

    TimelineLayout single = LayoutOf({timelines[1]});
    EXPECT_FALSE(single.aligned);
    EXPECT_TRUE(IsRectEmpty(&single.caption));
    EXPECT_EQ(single.panels[0].shiftMs, 0);
}

// A plug-in can make its run's problems many and long (a 3 MB name quoted, 50,000 problems):
// the picture draws the first ones, their labels cut where a character begins, and says what
// it left out, so that its size and its drawing time stay bounded.
TEST(TimelineFromReportTest, ManyOrLongProblemsAreDrawnWithinBounds) {
    std::string accents;
    for (int i = 0; i < 1500000; ++i) accents += "\xC3\xA9";
    std::string json =
        R"({"processModel":"in","probePeriodMs":20,"hangTimeoutS":45,"timeline":{"endMs":480,)"
        R"("problems":[{"ms":10,"problem":"x)" +
        accents + R"("})";
    for (int i = 1; i < 50000; ++i)
        json += R"(,{"ms":20,"problem":"problem )" + std::to_string(i) + R"("})";
    json += "]}}";
    Timeline timeline = ReadTimeline(json);
    ASSERT_EQ(timeline.problems.size(), 101u);
    EXPECT_LT(timeline.problems[0].label.size(), 400u);
    // The 300th byte is the second of a character: the cut comes before that character.
    EXPECT_EQ(timeline.problems[0].label.find("..."), 299u);
    EXPECT_NE(timeline.problems[0].label.find("... (3000001 bytes, cut)"), std::string::npos);
    EXPECT_EQ(timeline.problems[1].label, "problem 1");
    EXPECT_EQ(timeline.problems.back().label,
              "49900 more problems not drawn; the report lists them");
    EXPECT_EQ(timeline.problems.back().ms, 480);
    EXPECT_LT(LayoutOf({timeline}).height, 10000);
    std::string path = TempPngPath("bounded");
    EXPECT_TRUE(SaveTimelinePng(path, {timeline}));
    DeleteFileA(path.c_str());
}

TEST(SecondsTextTest, ShowsOnlyTheDigitsNeeded) {
    EXPECT_EQ(SecondsText(0), "0 s");
    EXPECT_EQ(SecondsText(500), "0.5 s");
    EXPECT_EQ(SecondsText(1250), "1.25 s");
    EXPECT_EQ(SecondsText(3007), "3.007 s");
    EXPECT_EQ(SecondsText(45000), "45 s");
}

}  // namespace
