// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/icon_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tarvello {

IconButton::IconButton(const QString& text, const QIcon& icon, QWidget* parent)
    : QPushButton(text, parent)
{
    setIcon(icon);
    // Icons are drawn at 32 by 32 pixels.
    setIconSize(QSize(32, 32));
}

void IconButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The caption and icon are removed from the style option so the style paints only the button's
    // frame and background; both are drawn by hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect inner = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QFontMetrics metrics(font());
    const QRect textBounds =
        metrics.boundingRect(QRect(0, 0, inner.width(), inner.height()), Qt::AlignHCenter | Qt::TextWordWrap, text());
    const QSize iconSz = icon().isNull() ? QSize() : iconSize();
    // Without an icon there is no gap, and the text alone is centred.
    const int gap = icon().isNull() ? 0 : 4;
    const int total = iconSz.height() + gap + textBounds.height();
    // Centres icon, gap and text as one block. A 32 pixel icon, a 4 pixel gap and 30 pixels of
    // text make a block 66 tall, so in 80 pixels of content it starts 7 below the top.
    int top = inner.top() + (inner.height() - total) / 2;

    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = icon().pixmap(iconSz, devicePixelRatio(), mode);
        painter.drawPixmap(inner.left() + (inner.width() - iconSz.width()) / 2, top, pixmap);
        top += iconSz.height() + gap;
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(inner.left(), top, inner.width(), textBounds.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                     text());
    // The focus frame is drawn by hand around the content rectangle, since the style drew only the
    // bevel.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inner;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace tarvello
