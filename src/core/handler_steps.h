// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace tarvello {

enum class FailurePolicy {
    ReportAndGoOn,  // each failure is reported, then the handler goes on with the next step
    IgnoreSilently, // each failure is skipped without a word, then the handler goes on
};

// Runs the numbered steps of one handler under its failure policy, so that a handler reads like its list
// of steps:
//
//     HandlerSteps steps(reporter, "Form1", "PushButton7_Click", FailurePolicy::ReportAndGoOn);
//     steps.Run(100, [&] { fileList.Clear(); });
//
// A step that throws is skipped from the throw on; what it was to set keeps its earlier value. A test that
// throws counts as true, so the handler goes on inside what the test guards.
class HandlerSteps {
public:
    HandlerSteps(FailureReporter& reporter, std::string form, std::string handler, FailurePolicy policy)
        : reporter_(&reporter)
        , form_(std::move(form))
        , handler_(std::move(handler))
        , policy_(policy)
    {}

    // A handler that ignores every failure needs no reporter.
    HandlerSteps(std::string form, std::string handler)
        : form_(std::move(form))
        , handler_(std::move(handler))
        , policy_(FailurePolicy::IgnoreSilently)
    {}

    HandlerSteps(const HandlerSteps&) = delete;
    HandlerSteps& operator=(const HandlerSteps&) = delete;

    // Runs one step. Returns true when it completed, false when it failed (and was reported or ignored).
    template <typename Step>
    bool Run(int number, Step&& step)
    {
        step_ = number;
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const std::exception& failure) {
            Fail(failure.what());
        } catch (...) {
            Fail("Unknown failure.");
        }
        return false;
    }

    // Runs a test step. A failing test is reported like any step and counts as true.
    template <typename Predicate>
    bool Test(int number, Predicate&& test)
    {
        bool result = true;
        Run(number, [&] { result = static_cast<bool>(std::forward<Predicate>(test)()); });
        return result;
    }

    // Text appended to every report of this handler, computed when the report is made.
    void SetExtraText(std::function<std::string()> extra) { extra_ = std::move(extra); }

    // How many steps failed so far.
    int Failures() const { return failures_; }

private:
    void Fail(const std::string& description)
    {
        ++failures_;
        if (policy_ == FailurePolicy::IgnoreSilently || reporter_ == nullptr) {
            return;
        }
        FailureReport report{description, form_, handler_, step_, extra_ ? extra_() : std::string()};
        reporter_->Report(report);
    }

    FailureReporter* reporter_ = nullptr;
    std::string form_;
    std::string handler_;
    FailurePolicy policy_;
    std::function<std::string()> extra_;
    int step_ = 0;
    int failures_ = 0;
};

} // namespace tarvello
