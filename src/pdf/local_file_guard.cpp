// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/local_file_guard.h"

namespace tarvello::pdf {

// Requests for anything but a local file pass untouched.
void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!info.requestUrl().isLocalFile()) {
        return;
    }
    // Local requests of these types, made by script, frames, embedded objects, workers, pings,
    // reports and plugins, are refused; the others, such as the main document, images, style
    // sheets and fonts, load as usual.
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
    case QWebEngineUrlRequestInfo::ResourceTypePing:
    case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        info.block(true);
        break;
    default:
        break;
    }
}

} // namespace tarvello::pdf
