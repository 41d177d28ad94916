// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/print_commands.h"

#include "core/handler_steps.h"
#include "core/replacement_file.h"
#include "core/shared_procedures.h"
#include "core/while_events_turn.h"
#include "pdf/offscreen_print.h"
#include "pdf/page_to_pdf.h"
#include "pdf/pdf_page_layout.h"

#include <QAction>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <stdexcept>

namespace tarvello {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MousePointer;

// Parented to the window, so Qt deletes this object with it; the view, platform, reporter and
// pointer it holds by reference must live at least as long.
PrintCommands::PrintCommands(QWidget& window, QWebEngineView& view, platform::Platform& platform,
                             FailureReporter& reporter, platform::WindowPointer& pointer)
    : QObject(&window)
    , window_(window)
    , view_(view)
    , platform_(platform)
    , reporter_(reporter)
    , pointer_(pointer)
{
    // Both actions belong to the window rather than to a menu, so AddTo can show them in any menu
    // while the shortcuts keep working.
    exportPdf_ = new QAction(QStringLiteral("&Export PDF..."), &window);
    exportPdf_->setObjectName(QStringLiteral("mnuExportPdf"));
    exportPdf_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    print_ = new QAction(QStringLiteral("&Print..."), &window);
    print_->setObjectName(QStringLiteral("mnuPrint"));
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    window.addAction(exportPdf_);
    window.addAction(print_);
    connect(exportPdf_, &QAction::triggered, this, &PrintCommands::mnuExportPdf_Click);
    connect(print_, &QAction::triggered, this, &PrintCommands::mnuPrint_Click);
    // A page process that ends never answers a print or PDF request, so a running command would
    // otherwise stay busy.
    connect(view.page(), &QWebEnginePage::renderProcessTerminated, this, &PrintCommands::PageProcessEnded);
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::AddTo(QMenu& menu, QAction* before)
{
    // With a null `before`, Qt appends the action at the end of the menu.
    menu.insertAction(before, exportPdf_);
    menu.insertAction(before, print_);
}

void PrintCommands::PageProcessEnded()
{
    if (running_) {
        // Read before End, because End emits Finished and a slot connected to it may start the
        // other command, which sets runningHandler_ anew.
        const char* handler = runningHandler_;
        End();
        reporter_.Report({"The browser engine stopped while printing the document.", "Form2", handler, 0, {}});
    }
}

void PrintCommands::Begin()
{
    running_ = true;
    // Each callback captures this count; one that arrives after its command has ended no longer
    // matches and is dropped.
    ++run_;
    pointer_.SetPointer(MousePointer::Busy);
    // An empty cancel text gives the box no Cancel button, and the range 0..0 shows a busy bar
    // until OffscreenPrint reports a piece count.
    progress_ = new QProgressDialog(QStringLiteral("Making the PDF..."), QString(), 0, 0, &window_);
    progress_->setWindowTitle(QStringLiteral("Tarvello"));
    // Window-modal: input to the window is blocked, but its events still run, so it repaints while
    // the engine works.
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->show();
}

void PrintCommands::End()
{
    if (offscreen_ != nullptr) {
        offscreen_->deleteLater(); // not at once: End may run inside its signal
        offscreen_ = nullptr;
    }
    if (progress_ != nullptr) {
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // running_ is cleared before Finished, so a slot that reads Running() or starts another
    // command sees the command as ended.
    pointer_.SetPointer(MousePointer::Default);
    running_ = false;
    Q_EMIT Finished();
}

void PrintCommands::mnuExportPdf_Click()
{
    // A second command while one runs is refused without a message.
    if (running_) {
        return;
    }
    HandlerSteps steps(reporter_, "Form2", "mnuExportPdf_Click", FailurePolicy::ReportAndGoOn);
    std::string outputPath;
    MessageAnswer answer{};
    steps.Run(100, [&] { outputPath = platform_.fileDialog.ShowSave("Export PDF", "PDF Files (*.pdf)|*.pdf|"); });
    // An empty path ends the command with nothing shown.
    if (outputPath.empty()) {
        return;
    }
    if (steps.Test(102, [&] { return FileExists(outputPath); })) {
        steps.Run(104, [&] {
            answer = platform_.messageBox.Show("Are you sure you wish to overwrite " + outputPath + " ?",
                                               MessageButtons::YesNo, MessageIcon::None);
        });
    } else {
        // A new file needs no question.
        answer = MessageAnswer::Yes;
    }
    if (answer != MessageAnswer::Yes) {
        return;
    }
    // The new file is made first, so a folder that cannot be written is reported before anything is printed.
    std::shared_ptr<ReplacementFile> file;
    // A failure here is reported by steps and returns before Begin, so the busy state is never
    // entered.
    if (!steps.Run(106, [&] { file = std::make_shared<ReplacementFile>(outputPath); })) {
        return;
    }
    // Set before Begin so PageProcessEnded names this handler in its report.
    runningHandler_ = "mnuExportPdf_Click";
    Begin();
    // A document of one piece prints from the view's own page, as it shows. A larger one prints in pieces from
    // a page of its own loading the same file: the view's page process, holding the whole document laid out
    // for the screen, has no room left in the engine's fixed-size heap for the print's layout (measured).
    pdf::CountPdfPieces(*view_.page(), [this, file, run = run_](int pieces) {
        // For example, run 3 is captured, the page process ends it and a print starts run 4: the
        // count for run 3 arrives late and does nothing.
        if (run != run_ || !running_) {
            return;
        }
        // The captured shared_ptr keeps the ReplacementFile alive until the PDF is written, long
        // after mnuExportPdf_Click has returned.
        const auto written = [this, file, run](const QByteArray& pdf, const QString& failure) {
            if (run == run_ && running_) {
                Write(*file, pdf, failure);
            }
        };
        const QUrl url = view_.url();
        // The offscreen page loads the document from a local path, so one that is not a local file
        // always prints from the view's page.
        if (pieces <= 1 || !url.isLocalFile()) {
            pdf::PrintPageToPdf(*view_.page(), [written](const QByteArray& pdf) { written(pdf, QString()); });
            return;
        }
        // Parented to this; End releases it with deleteLater and clears the pointer.
        offscreen_ = new pdf::OffscreenPrint(url.toLocalFile().toStdString(), std::chrono::minutes(10), this);
        // The range is set on every report, so the box switches from a busy bar to counting
        // pieces.
        connect(offscreen_, &pdf::OffscreenPrint::Progress, this, [this](int printed, int count) {
            if (progress_ != nullptr) {
                progress_->setRange(0, count);
                progress_->setValue(printed);
            }
        });
        connect(offscreen_, &pdf::OffscreenPrint::Finished, this, written);
        offscreen_->Start();
    });
}

void PrintCommands::Write(ReplacementFile& file, const QByteArray& pdf, const QString& failure)
{
    // A new HandlerSteps, because the one in mnuExportPdf_Click is gone by the time the PDF
    // arrives; it reports under the same handler.
    HandlerSteps written(reporter_, "Form2", "mnuExportPdf_Click", FailurePolicy::ReportAndGoOn);
    const bool done = written.Run(108, [&] {
        // OffscreenPrint's failure text becomes the reported message.
        if (!failure.isEmpty()) {
            throw std::runtime_error(failure.toStdString());
        }
        if (pdf.isEmpty()) {
            throw std::runtime_error("The browser engine made no PDF of the document.");
        }
        // A book's PDF runs to a hundred megabytes and more: written and flushed beside the window's events.
        RunWhileEventsTurn([this] { platform_.eventLoop.DoEvents(); },
                           [&] {
                               file.Write(std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())));
                               file.Commit();
                           });
    });
    // Runs whether or not the write succeeded, and before "Done." so the busy pointer and progress
    // box are already gone when it shows.
    End();
    if (done) {
        written.Run(110, [&] { platform_.messageBox.Show("Done.", MessageButtons::Ok, MessageIcon::None); });
    }
}

void PrintCommands::mnuPrint_Click()
{
    if (running_) {
        return;
    }
    // Step 100: the system's print dialog; cancelling it ends the command without a word. Step 102: printing.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageLayout(pdf::PdfPageLayout());
    printer_->setDocName(view_.title());
    QPrintDialog dialog(printer_.get(), &window_);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    runningHandler_ = "mnuPrint_Click";
    Begin();
    // Single-shot, so each print's handler is removed after its one answer instead of piling up
    // across prints.
    connect(
        &view_, &QWebEngineView::printFinished, this,
        [this, run = run_](bool printed) {
            if (run != run_ || !running_) {
                return; // the command ended already
            }
            End();
            if (!printed) {
                // Step 102, the printing step named above.
                reporter_.Report({"The document could not be printed.", "Form2", "mnuPrint_Click", 102, {}});
            }
        },
        Qt::SingleShotConnection);
    view_.print(printer_.get());
}

} // namespace tarvello
