// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/browser_engine_start.h"

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

namespace tarvello {

void StartBrowserEngineSoon(QObject& owner)
{
    // A zero-delay timer runs the lambda only once the event loop turns, and with owner as context
    // it never runs if owner is destroyed first.
    QTimer::singleShot(0, &owner, [&owner] {
        auto* page = new QWebEnginePage(&owner);
        QObject::connect(page, &QWebEnginePage::loadFinished, page, &QObject::deleteLater);
        page->load(QUrl(QStringLiteral("about:blank")));
    });
}

} // namespace tarvello
