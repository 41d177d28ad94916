// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/page_to_pdf.h"

#include "pdf/pdf_page_layout.h"
#include "pdf/pdf_title.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

namespace tarvello::pdf {

void PrintPageToPdf(QWebEnginePage& page, std::function<void(const QByteArray&)> done)
{
    // The title is read in a world of the program's own, where the page's scripts cannot stand in for it.
    page.runJavaScript(QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld,
                       [&page, done = std::move(done)](const QVariant& title) {
                           page.printToPdf(
                               [done, title = title.toString()](const QByteArray& pdf) {
                                   done(pdf.isEmpty() ? pdf : WithPdfTitle(pdf, title));
                               },
                               PdfPageLayout());
                       });
}

} // namespace tarvello::pdf
