// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace tarvello::qt {

// Texts cross the widget edge as UTF-8; paths go through the file-name codec so that any byte sequence
// a folder holds comes back unchanged.
inline QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}
inline std::string ToStdString(const QString& text)
{
    return text.toStdString();
}
inline QString PathToQString(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
inline std::string PathToStdString(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Message texts use CR, CR LF or LF for line breaks; a label shows LF.
inline QString DisplayText(const std::string& text)
{
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tarvello::qt
