#pragma once

#include <QFont>

namespace tarvello {

// The windows' fonts: Arial (or its metric twin) in bold.
inline QFont ArialBold(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace tarvello
