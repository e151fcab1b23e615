// A report says only what was checked: a run cut short just after dialog 102 appeared, before
// its owner was looked at and before the stretch after the calls, states neither as a failure,
// in the text report or in the JSON.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testhost/base/FileText.h"
#include "testhost/check/Judge.h"
#include "testhost/options/RunSettings.h"
#include "testhost/base/WidePath.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "testhost/report/ReportReader.h"

namespace {

HWND FakeWindow(UINT_PTR value) {
    return reinterpret_cast<HWND>(value);
}

// The run as Ctrl-C leaves it 50 ms after dialog 102 of call 1 was shown.
RunRecord CutShortRun(bool interrupted) {
    RunRecord run;
    run.startTick = 1000;
    run.windows.browser = FakeWindow(0x100);
    CallRecord call;
    call.number = 1;
    call.method = kDialogTestMethod;
    call.foreground = run.windows.browser;
    call.startTick = 1100;
    run.observed.calls.push_back(call);
    DialogRecord dialog;
    dialog.call = 1;
    dialog.templateId = kFirstDialog;
    dialog.hwnd = FakeWindow(0x200);
    dialog.owner = run.windows.browser;
    dialog.shownTick = 1400;
    run.observed.dialogs.push_back(dialog);
    run.probeEndTick = 1450;
    run.interrupted = interrupted;
    if (!interrupted) run.runLimitCause = "testhost's run limit of 4 s (--run-timeout)";
    return run;
}

// The record as the run leaves it to the reports: judged as a run cut short is, on what it
// found while running.
RunRecord Judged(RunRecord run) {
    JudgeRecord(run, false);
    return run;
}

std::string PrintedReport(const RunRecord& judged) {
    std::string path = NewTempFile("rpt");
    EXPECT_FALSE(path.empty());
    FILE* pFile = _wfopen(Widen(path).c_str(), L"wb");
    EXPECT_NE(nullptr, pFile);
    if (pFile == nullptr) return std::string();
    PrintReport(pFile, judged);
    std::fclose(pFile);
    std::string text = ReadFileFrom(path, 0);
    DeleteFileW(Widen(path).c_str());
    return text;
}

std::string ReportText(const RunRecord& run) {
    return PrintedReport(Judged(run));
}

// The text that --report-from prints from the run's JSON report.
std::string ReportTextFromJson(const RunRecord& run) {
    JsonValue json;
    std::string error;
    EXPECT_TRUE(ParseJson(ReportJson(Judged(run)), json, error)) << error;
    RunRecord read;
    EXPECT_TRUE(RecordFromJson(json, read, error)) << error;
    return PrintedReport(read);
}

TEST(NotYetSeenTest, ACutShortRunStatesNoUncheckedFactAsAFailure) {
    for (bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "ended by the run limit");
        RunRecord run = CutShortRun(interrupted);
        std::string text = ReportText(run);
        EXPECT_NE(std::string::npos, text.find("; owner while open: not yet seen; still open"))
            << text;
        EXPECT_EQ(std::string::npos, text.find("NOT disabled")) << text;
        EXPECT_NE(std::string::npos,
                  text.find("\n  after the calls: not yet seen, the run was cut short first\n"))
            << text;
        EXPECT_EQ(std::string::npos, text.find("did NOT answer")) << text;
        EXPECT_EQ(text, ReportTextFromJson(run));

        JsonValue json;
        std::string error;
        ASSERT_TRUE(ParseJson(ReportJson(Judged(run)), json, error)) << error;
        EXPECT_EQ(JsonValue::Kind::Null, json["dialogs"][0]["ownerDisabledWhileOpen"].Type());
        EXPECT_EQ(JsonValue::Kind::Null, json["afterCalls"]["answering"].Type());
    }
}

// What was seen is still said as it was, failures in capitals.
TEST(NotYetSeenTest, WhatWasCheckedIsStated) {
    RunRecord run = CutShortRun(true);
    run.observed.dialogs[0].ownerChecked = true;
    run.observed.dialogs[0].ownerDisabledWhileOpen = false;
    run.afterCallsStartTick = 1450;
    run.afterCallsEndTick = 2450;
    std::string text = ReportText(run);
    EXPECT_NE(std::string::npos, text.find("; owner NOT disabled while open; still open")) << text;
    EXPECT_NE(std::string::npos,
              text.find("\n  after the calls the browser window did NOT answer its probes\n"))
        << text;
    EXPECT_EQ(text, ReportTextFromJson(run));
    JsonValue json;
    std::string error;
    ASSERT_TRUE(ParseJson(ReportJson(Judged(run)), json, error)) << error;
    EXPECT_EQ(JsonValue::Kind::Bool, json["dialogs"][0]["ownerDisabledWhileOpen"].Type());
    EXPECT_FALSE(json["afterCalls"]["answering"].Boolean(true));

    // A dialog that closed before its owner could be checked says so, not "not yet".
    run.observed.dialogs[0].ownerChecked = false;
    run.observed.dialogs[0].closedTick = 1420;
    text = ReportText(run);
    EXPECT_NE(std::string::npos, text.find("; owner while open: not seen, it closed first"));
    EXPECT_EQ(text, ReportTextFromJson(run));
}

// A step the page's script could not do is listed as the run printed it, and printed again
// from the JSON report as it was.
TEST(ReportFromJsonTest, TheStepsThatFailedAreReadBack) {
    RunRecord run = CutShortRun(true);
    run.interrupted = false;
    run.observed.calls[0].returned = true;
    run.observed.calls[0].endTick = 1500;
    run.observed.dialogs[0].closedTick = 1450;
    run.afterCallsStartTick = 1500;
    run.afterCallsEndTick = 2500;
    StepRecord done;
    done.step = ScriptStep(StepKind::Call, kDialogTestMethod);
    done.ran = true;
    done.call = 1;
    StepRecord failed;
    failed.step = ScriptStep(StepKind::Get, "missing");
    failed.ran = true;
    failed.failure =
        "the plug-in's object has no property missing; the page's script would read "
        "undefined";
    run.steps = {done, failed};
    std::string text = ReportText(run);
    EXPECT_NE(std::string::npos,
              text.find("\nscript steps that failed:\n  " + failed.failure + "\n"))
        << text;
    EXPECT_EQ(text, ReportTextFromJson(run));
}

}  // namespace
