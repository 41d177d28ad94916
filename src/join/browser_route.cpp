#include "join/browser_route.h"

#include "app/shared_procedures.h"
#include "join/source_fix_up.h"

#include <stdexcept>

namespace tarvello::join {
namespace {

// One wait loop: test that the control is not ready, yield, test again. A failing test is reported
// once with its number, as every failed step is. The failure rules would then have the loop go on inside
// what the test guards, yield and test again; but a load that failed stays failed, so that would report
// the same failure forever. Instead a failed test ends the wait and tells the caller, which lets that
// file contribute nothing and goes on with the next one. Returns false when the test failed.
bool WaitUntilReady(HandlerSteps& steps, int testStep, int yieldStep, platform::BrowserControl& control,
                    const std::function<void()>& doEvents)
{
    for (;;) {
        const int failuresBefore = steps.Failures();
        const bool notReady =
            steps.Test(testStep, [&] { return control.ReadyState() != platform::BrowserControl::ReadyStateComplete; });
        if (steps.Failures() != failuresBefore) {
            return false;
        }
        if (!notReady) {
            return true;
        }
        steps.Run(yieldStep, [&] { doEvents(); });
    }
}

} // namespace

void RunBrowserRoute(BrowserRouteContext& context)
{
    HandlerSteps& steps = context.steps;
    steps.Run(152, [&] { context.webBrowser1.Navigate("about:blank"); });
    WaitUntilReady(steps, 154, 156, context.webBrowser1, context.doEvents);

    int n = 0;
    steps.Run(158, [&] { n = context.count(); });
    for (int i = 1; i <= n; ++i) {
        steps.Run(160, [&] {
            const int count = context.count();
            if (count == 0) {
                throw std::runtime_error("Division by zero.");
            }
            const double percent = static_cast<double>(i) / count * 100.0;
            context.progress(static_cast<int>(percent));
        });
        std::string path;
        steps.Run(162, [&] { path = context.pathAt(i); });
        steps.Run(164, [&] { context.webBrowser2.Navigate(path); });
        if (!WaitUntilReady(steps, 166, 168, context.webBrowser2, context.doEvents)) {
            continue; // the file's load failed and was reported; it contributes nothing
        }
        steps.Run(170,
                  [&] { context.webBrowser1.InsertAdjacentHtml("beforeEnd", context.webBrowser2.BodyInnerHtml()); });
        WaitUntilReady(steps, 172, 174, context.webBrowser2, context.doEvents);
    }

    // The job file is created (or emptied) first, then written whole; it gets no line break at its end.
    steps.Run(178, [&] { WriteTextFile(context.jobFilePath, std::string()); });
    steps.Run(180, [&] { WriteTextFile(context.jobFilePath, SourceFixUp(context.webBrowser1.DocumentOuterHtml())); });
    steps.Run(182, [] {});
}

} // namespace tarvello::join
