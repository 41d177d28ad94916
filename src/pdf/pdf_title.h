// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace tarvello::pdf {

// The PDF with its document information titled `title`, added as an incremental update (the PDF's own bytes
// stay as they are, new ones follow). A PDF whose structure is not the classic one the browser engine writes
// (a cross-reference table and a trailer with /Root and /Info), one that has a title already, and an empty
// title leave the PDF unchanged.
QByteArray WithPdfTitle(const QByteArray& pdf, const QString& title);

} // namespace tarvello::pdf
