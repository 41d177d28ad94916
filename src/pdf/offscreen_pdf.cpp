// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/offscreen_pdf.h"

#include "pdf/offscreen_print.h"

#include <QEventLoop>

#include <stdexcept>

namespace tarvello::pdf {

QByteArray PdfOfHtmlFile(const std::string& htmlPath, std::chrono::milliseconds loadLimit,
                         std::function<void(int printed, int pieces)> progress, PieceOptions pieces)
{
    // The local loop processes events until Finished quits it, so the function blocks while the
    // engine loads and prints; both connections use the loop as their context.
    QEventLoop loop;
    OffscreenPrint print(htmlPath, loadLimit, nullptr, pieces);
    QByteArray pdf;
    QString failure;
    QObject::connect(&print, &OffscreenPrint::Progress, &loop, [&](int printed, int count) {
        if (progress) {
            progress(printed, count);
        }
    });
    QObject::connect(&print, &OffscreenPrint::Finished, &loop, [&](const QByteArray& data, const QString& reason) {
        pdf = data;
        failure = reason;
        loop.quit();
    });
    print.Start();
    loop.exec();
    // A non-empty failure is the only sign of an error; on success the PDF is returned as Finished
    // gave it.
    if (!failure.isEmpty()) {
        throw std::runtime_error(failure.toStdString());
    }
    return pdf;
}

} // namespace tarvello::pdf
