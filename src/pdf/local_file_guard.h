// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tarvello::pdf {

// Lets a page that the program shows or prints show its own pictures, style sheets and fonts, but stops its scripts
// from reading the user's files: local files requested by script (XMLHttpRequest and fetch) and local files in frames
// are blocked.
class LocalFileGuard final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace tarvello::pdf
