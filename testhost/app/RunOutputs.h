#pragma once
#include <string>

#include "testhost/app/ReportWatch.h"
#include "testhost/options/RunSettings.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/record/RunRecord.h"

// What a run leaves for the user: the progress lines on standard error, the report on
// standard output, the JSON report and the timeline, and the exit status. The judge writes
// them all; the browser process only says its progress and sends the rest to the judge.

// "testhost: TEXT" on standard error.
void Say(const std::string& text);

// The outputs asked for must be writable before anything runs; empty when they are.
std::string WhyOutputsCannotBeWritten(const HostOptions& options);

// A run that ends before it began: the reason goes to standard error (unless said already),
// what the plug-in printed to standard output and, so that an older report there does not
// stand for this run, the reason to the JSON report; returns status. In the browser process
// all of it but the reason on standard error goes to the judge instead.
int NotRun(const HostOptions& options, const std::string& reason, bool said = false,
           int status = kExitNotRun, const std::string& printed = std::string());

// The end of a run in the judge: the report, the JSON report and the timeline from the
// record as its JSON report gives it (the functions of --report-from, so that it prints
// what that prints), then the outcome in one line on standard error; returns the status.
// pTrace, when given, is the trace as the judge read it, which stands for the record's;
// pProgress, when given, hears the verdict as soon as the record is read.
int ReportRun(const HostOptions& options, const std::string& json,
              const std::string* pTrace = nullptr, ReportProgress* pProgress = nullptr);

// "testhost's run limit of 4 s (--run-timeout) during call 1 TestDlg", during empty for none.
std::string RunLimitCause(const HostOptions& options, const std::string& during);
