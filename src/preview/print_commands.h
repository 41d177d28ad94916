// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"
#include "platform/platform.h"
#include "platform/window_pointer.h"

#include <QObject>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QPrinter;
class QProgressDialog;
class QWebEngineView;
class QWidget;

namespace tarvello {

class ReplacementFile;

namespace pdf {
class OffscreenPrint;
}

// "Export PDF..." (Ctrl+E) and "Print..." (Ctrl+P) of the preview window: both print what its view shows,
// with the view's own engine, on the locale's paper with 15 mm margins. Export asks for a file as "Save
// Results" does (the same overwrite question) and replaces it in one step once the whole PDF is there, so a
// failure leaves no file behind and an existing one as it was. While either runs the window shows the busy
// pointer and a progress box (counting the pieces a large document prints in), stays responsive, and a
// second one is refused; failures are reported as
// "Application Error" for Form2 and the command's handler.
class PrintCommands final : public QObject {
    Q_OBJECT

public:
    // The actions are put on the window, so their shortcuts work wherever its focus is.
    PrintCommands(QWidget& window, QWebEngineView& view, platform::Platform& platform, FailureReporter& reporter,
                  platform::WindowPointer& pointer);
    ~PrintCommands() override;
    Q_DISABLE_COPY_MOVE(PrintCommands)

    // Puts the two commands into a menu, before `before` (at the end without it).
    void AddTo(QMenu& menu, QAction* before = nullptr);

    void mnuExportPdf_Click();
    void mnuPrint_Click();

    QAction& ExportPdfAction() { return *exportPdf_; }
    QAction& PrintAction() { return *print_; }
    bool Running() const { return running_; }

Q_SIGNALS:
    // A command that was started has ended, well or not.
    void Finished();

private:
    void Begin();
    void End();
    // Writes the export's PDF (or reports why there is none) and ends the command.
    void Write(ReplacementFile& file, const QByteArray& pdf, const QString& failure);
    // The view's page process ended: a command that is running gets no answer and fails.
    void PageProcessEnded();

    QWidget& window_;
    QWebEngineView& view_;
    platform::Platform& platform_;
    FailureReporter& reporter_;
    platform::WindowPointer& pointer_;
    QAction* exportPdf_ = nullptr;
    QAction* print_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    pdf::OffscreenPrint* offscreen_ = nullptr; // the export of a large document, while it runs
    bool running_ = false;
    const char* runningHandler_ = ""; // the handler of the command that runs, for its report
    int run_ = 0;                     // counts the commands begun, so a late answer to an ended one is dropped
};

} // namespace tarvello
