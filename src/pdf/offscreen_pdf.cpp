// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/offscreen_pdf.h"

#include "pdf/local_file_guard.h"
#include "pdf/page_to_pdf.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>
#include <stdexcept>

namespace tarvello::pdf {

QByteArray PdfOfHtmlFile(const std::string& htmlPath, std::chrono::milliseconds loadLimit,
                         std::function<void(int printed, int pieces)> progress, PieceOptions pieces)
{
    // The guard outlives the profile, and the profile the page.
    LocalFileGuard guard;
    QWebEngineProfile profile;
    profile.setUrlRequestInterceptor(&guard);
    auto page = std::make_unique<QWebEnginePage>(&profile);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);

    QEventLoop loop;
    enum class State { Loading, Loaded, LoadFailed, Ended } state = State::Loading;
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        if (state == State::Loading) {
            state = ok ? State::Loaded : State::LoadFailed;
            loop.quit();
        }
    });
    QObject::connect(page.get(), &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        state = State::Ended;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(loadLimit);
    page->load(QUrl::fromLocalFile(QString::fromStdString(htmlPath)));
    loop.exec();
    limit.stop();
    const std::string what = "\"" + htmlPath + "\"";
    switch (state) {
    case State::Loading:
        throw std::runtime_error("The document " + what + " did not finish loading within " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(loadLimit).count()) +
                                 " seconds.");
    case State::LoadFailed:
        throw std::runtime_error("The document " + what + " could not be loaded.");
    case State::Ended:
        throw std::runtime_error("The browser engine stopped while loading " + what + ".");
    default:
        break;
    }

    QByteArray pdf;
    bool printed = false;
    PrintPageToPdf(
        *page,
        [&](const QByteArray& data) {
            pdf = data;
            printed = true;
            loop.quit();
        },
        std::move(progress), pieces);
    loop.exec();
    if (!printed) {
        // The page's process ended while printing. The engine never answers the print then, and a page
        // destroyed at once takes the engine down with it (Qt WebEngine 6.4, measured); given two seconds
        // to settle, it goes quietly.
        QTimer::singleShot(std::chrono::seconds(2), &loop, &QEventLoop::quit);
        loop.exec();
    }
    page.reset();
    if (state == State::Ended) {
        throw std::runtime_error("The browser engine stopped while printing " + what + ".");
    }
    if (pdf.isEmpty()) {
        throw std::runtime_error("The browser engine made no PDF of " + what + ".");
    }
    return pdf;
}

} // namespace tarvello::pdf
