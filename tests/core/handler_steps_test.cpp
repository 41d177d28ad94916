// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/handler_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tarvello {
namespace {

// Keeps every report it is given, in order, for the tests to inspect.
class RecordingReporter : public FailureReporter {
public:
    void Report(const FailureReport& report) override { reports.push_back(report); }
    std::vector<FailureReport> reports;
};

TEST(FailureReportTest, TextHasTheExactLayout)
{
    // The fields are description, form, handler, step and extra text.
    const FailureReport report{"Disk full", "Form1", "PushButton7_Click", 100, {}};
    // The description line ends in CR LF, but the location line ends in two bare CRs before the
    // closing request.
    EXPECT_EQ(ApplicationErrorText(report), "Disk full\r\nin Quimble11/7/2013.Form1.PushButton7_Click at line 100\r\r"
                                            "Please email screenshot of this message to support@tarvello.app");
}

TEST(FailureReportTest, ExtraTextGoesAtTheVeryEnd)
{
    // The extra text already starts with its own CR LF and is appended unchanged after the closing
    // request.
    const FailureReport report{"x", "Form1", "PushButton3_Click", 120, "\r\nname: /a/\r\nf(x): b.htm"};
    const std::string text = ApplicationErrorText(report);
    EXPECT_TRUE(text.ends_with("support@tarvello.app\r\nname: /a/\r\nf(x): b.htm")) << text;
}

TEST(HandlerStepsTest, FailedStepIsReportedAndTheNextStepRuns)
{
    RecordingReporter reporter;
    // Under ReportAndGoOn a throwing step is reported, Run returns false, and later steps still
    // run.
    HandlerSteps steps(reporter, "Form1", "PushButton2_Click", FailurePolicy::ReportAndGoOn);
    std::vector<int> ran;
    int value = 1;
    EXPECT_TRUE(steps.Run(100, [&] { ran.push_back(100); }));
    EXPECT_FALSE(steps.Run(102, [&] {
        ran.push_back(102);
        throw std::runtime_error("boom");
        value = 2; // never reached: the value keeps its earlier content
    }));
    EXPECT_TRUE(steps.Run(104, [&] { ran.push_back(104); }));
    EXPECT_EQ(ran, (std::vector<int>{100, 102, 104}));
    // The throw leaves the step part-way, so any change after it is never made.
    EXPECT_EQ(value, 1);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].description, "boom");
    EXPECT_EQ(reporter.reports[0].step, 102);
    EXPECT_EQ(reporter.reports[0].handler, "PushButton2_Click");
    // Failures counts only steps that threw.
    EXPECT_EQ(steps.Failures(), 1);
}

TEST(HandlerStepsTest, FailedTestEntersWhatItGuards)
{
    RecordingReporter reporter;
    HandlerSteps steps(reporter, "Form1", "PushButton2_Click", FailurePolicy::ReportAndGoOn);
    // A condition that throws is reported and treated as true, so the guarded code is entered.
    // Plain results are returned as they are.
    EXPECT_TRUE(steps.Test(116, []() -> bool { throw std::runtime_error("unreadable"); }));
    EXPECT_FALSE(steps.Test(118, [] { return false; }));
    EXPECT_TRUE(steps.Test(120, [] { return true; }));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].step, 116);
}

TEST(HandlerStepsTest, IgnoringSilentlyReportsNothingAndGoesOn)
{
    // Without a reporter, failures are still counted but reported nowhere.
    HandlerSteps steps("Form1", "PushButton4_Click");
    int after = 0;
    EXPECT_FALSE(steps.Run(1, [] { throw std::out_of_range("none"); }));
    steps.Run(2, [&] { after = 1; });
    EXPECT_EQ(after, 1);
    EXPECT_EQ(steps.Failures(), 1);
}

TEST(HandlerStepsTest, UnknownExceptionsAndExtraTextAreReported)
{
    RecordingReporter reporter;
    HandlerSteps steps(reporter, "Form1", "PushButton3_Click", FailurePolicy::ReportAndGoOn);
    std::string current = "/a/";
    // The extra text is computed when each failure happens, not when it is set, so the reports
    // carry /a/ and then /b/.
    steps.SetExtraText([&] { return "\r\nname: " + current; });
    // A thrown value that is not a standard exception is described as "Unknown failure.".
    steps.Run(114, [] { throw 42; });
    current = "/b/";
    steps.Run(120, [] { throw std::runtime_error("x"); });
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0].description, "Unknown failure.");
    EXPECT_EQ(reporter.reports[0].extra, "\r\nname: /a/");
    EXPECT_EQ(reporter.reports[1].extra, "\r\nname: /b/");
}

} // namespace
} // namespace tarvello
