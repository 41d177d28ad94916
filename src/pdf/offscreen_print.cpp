// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/offscreen_print.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace tarvello::pdf {

OffscreenPrint::OffscreenPrint(std::string htmlPath, std::chrono::milliseconds loadLimit, QObject* parent,
                               PieceOptions pieces)
    : QObject(parent)
    , htmlPath_(std::move(htmlPath))
    , loadLimit_(loadLimit)
    , pieces_(pieces)
{
    // Set before the page is made, so its first request already passes the guard.
    profile_.setUrlRequestInterceptor(&guard_);
    page_ = std::make_unique<QWebEnginePage>(&profile_);
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    connect(page_.get(), &QWebEnginePage::loadFinished, this, &OffscreenPrint::Loaded);
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this, &OffscreenPrint::Ended);
    // Restarted by each Load; a timeout after the page loaded or failed does nothing. The cast
    // truncates: a loadLimit of 1500 ms reads as 1 second.
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        if (state_ == State::Loading) {
            Finish({}, "The document \"" + htmlPath_ + "\" did not finish loading within " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(loadLimit_).count()) +
                           " seconds.");
        }
    });
}

OffscreenPrint::~OffscreenPrint() = default;

void OffscreenPrint::Start()
{
    Load();
}

void OffscreenPrint::Load()
{
    state_ = State::Loading;
    limit_.start(loadLimit_);
    page_->load(QUrl::fromLocalFile(QString::fromStdString(htmlPath_)));
}

void OffscreenPrint::Loaded(bool ok)
{
    // Signals that come while printing, reloading or done are ignored.
    if (state_ != State::Loading) {
        return;
    }
    limit_.stop();
    if (!ok) {
        Finish({}, "The document \"" + htmlPath_ + "\" could not be loaded.");
        return;
    }
    state_ = State::Printing;
    // Callbacks may come after this object is deleted; the guarded pointer is then null and they
    // do nothing. printed_ is passed so the pieces it keeps survive a reload.
    QPointer<OffscreenPrint> self(this);
    PrintPageToPdf(
        *page_,
        [self](const QByteArray& pdf) {
            if (self != nullptr && self->state_ == State::Printing) {
                self->Finish(pdf, pdf.isEmpty() ? "The browser engine made no PDF of \"" + self->htmlPath_ + "\"."
                                                : std::string());
            }
        },
        [self](int printed, int pieces) {
            if (self != nullptr) {
                Q_EMIT self->Progress(printed, pieces);
            }
        },
        pieces_, printed_);
}

void OffscreenPrint::Ended()
{
    if (state_ != State::Loading && state_ != State::Printing) {
        return;
    }
    limit_.stop();
    // The print on the ended process stops here: its answers, should any come, are dropped.
    ++printed_->print;
    const int printedPieces = static_cast<int>(printed_->pdfs.size());
    // The engine never answers a print whose page process ended, and a page destroyed or reloaded at once
    // then takes the engine down with it (Qt WebEngine 6.4, measured); given two seconds to settle, it goes
    // quietly.
    if (state_ == State::Printing && printedPieces != piecesWhenLastEnded_) {
        piecesWhenLastEnded_ = printedPieces;
        state_ = State::Reloading;
        QTimer::singleShot(std::chrono::seconds(2), this, [this] {
            if (state_ == State::Reloading) {
                Load();
            }
        });
        return;
    }
    const std::string what = state_ == State::Loading ? "loading" : "printing";
    state_ = State::Done;
    // Done at once, so later signals are ignored; the timer's context is this object, so deleting
    // it within the two seconds drops Finished.
    QTimer::singleShot(std::chrono::seconds(2), this, [this, what] {
        Q_EMIT Finished({},
                        QString::fromStdString("The browser engine stopped while " + what + " \"" + htmlPath_ + "\"."));
    });
}

void OffscreenPrint::Finish(const QByteArray& pdf, const std::string& failure)
{
    // Done before the signal, so load or print answers arriving during or after its handler are
    // ignored.
    state_ = State::Done;
    Q_EMIT Finished(pdf, QString::fromStdString(failure));
}

} // namespace tarvello::pdf
