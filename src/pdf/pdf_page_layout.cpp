// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdf_page_layout.h"

#include <QLocale>

#include <clocale>
#include <cstdint>
#include <langinfo.h>

namespace tarvello::pdf {

QPageSize LocalePaper()
{
#ifdef _NL_PAPER_WIDTH
    // The C library gives LC_PAPER's size in millimetres (the locale is the user's once the application
    // object has set it).
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo(_NL_PAPER_HEIGHT)));
    if (width == 216 && height == 279) {
        return QPageSize(QPageSize::Letter);
    }
    if (width > 0 && height > 0) {
        return QPageSize(QPageSize::A4);
    }
#endif
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

QPageLayout PdfPageLayout()
{
    return QPageLayout(LocalePaper(), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace tarvello::pdf
