// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPageLayout>

namespace tarvello::pdf {

// The paper of the user's locale: Letter where LC_PAPER (or, without it, the measurement system) says so,
// else A4.
QPageSize LocalePaper();

// The pages a PDF is made on: the locale's paper, upright, with margins of 15 mm all round.
QPageLayout PdfPageLayout();

} // namespace tarvello::pdf
