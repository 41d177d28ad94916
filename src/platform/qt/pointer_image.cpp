// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/pointer_image.h"

#include "platform/qt/qt_strings.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace tarvello {

std::optional<QCursor> LoadPointerImage(const std::string& path)
{
    QFile file(qt::PathToQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 22) {
        return std::nullopt;
    }
    auto word = [&bytes](int at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at])) |
               (static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    };
    const bool isCursor = word(0) == 0 && word(2) == 2;
    int hotX = isCursor ? word(10) : 0;
    int hotY = isCursor ? word(12) : 0;

    // Qt's reader takes icon files; a cursor differs only in its type word, so read it as an icon.
    QByteArray asIcon = bytes;
    asIcon[2] = 1;
    QBuffer buffer(&asIcon);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    hotX = std::min(hotX, image.width() - 1);
    hotY = std::min(hotY, image.height() - 1);
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace tarvello
