// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pdf/local_file_guard.h"
#include "pdf/page_to_pdf.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebEngineProfile>

#include <chrono>
#include <memory>
#include <string>

class QWebEnginePage;

namespace tarvello::pdf {

// Prints an HTML file to PDF in a page of its own, without a window: an off-the-record profile of its own
// (so the engine gives the page a process of its own, with its own memory), whose scripts run but may not
// read local files, as in the preview. The file is printed with PrintPageToPdf once it has loaded, in pieces
// when it is large, hidden on screen too as nobody sees this page. When the page's process ends while a
// piece prints (the engine's process for pages may be killed, or die on a piece too large for it), the page
// loads the file again and the print goes on from that piece; only a process that ends twice on the same
// piece, or while loading, fails the print. Finished tells the PDF or why there is none, once; the object may
// be deleted after that (not from inside the signal's handler).
class OffscreenPrint final : public QObject {
    Q_OBJECT

public:
    OffscreenPrint(std::string htmlPath, std::chrono::milliseconds loadLimit, QObject* parent = nullptr,
                   PieceOptions pieces = {.hideOnScreenToo = true});
    ~OffscreenPrint() override;
    Q_DISABLE_COPY_MOVE(OffscreenPrint)

    void Start();

    // The page it prints from, whose process may be watched.
    QWebEnginePage& Page() { return *page_; }

Q_SIGNALS:
    void Progress(int printed, int pieces);
    // An empty failure with a PDF, else the reason in a sentence.
    void Finished(const QByteArray& pdf, const QString& failure);

private:
    void Load();
    void Loaded(bool ok);
    void Ended();
    void Finish(const QByteArray& pdf, const std::string& failure);

    std::string htmlPath_;
    std::chrono::milliseconds loadLimit_;
    PieceOptions pieces_;
    // The guard outlives the profile, and the profile the page.
    LocalFileGuard guard_;
    QWebEngineProfile profile_;
    std::unique_ptr<QWebEnginePage> page_;
    QTimer limit_;
    std::shared_ptr<PiecesPrinted> printed_ = std::make_shared<PiecesPrinted>();
    int piecesWhenLastEnded_ = -1; // the pieces printed when the page's process last ended, -1 before that
    enum class State { Idle, Loading, Printing, Reloading, Done } state_ = State::Idle;
};

} // namespace tarvello::pdf
