// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/window_procedures.h"

#include "platform/qt/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tarvello {

// Example: a 1920-pixel screen (28800 twips) and a 1000-pixel window (15000 twips) give (28800 -
// 15000) / 2 = 6900 twips.
float CenteredEdge(float screenTwips, float windowTwips)
{
    return (screenTwips - windowTwips) / 2.0f;
}

void CenterForm(QWidget& window)
{
    // With no screen of its own yet, the window takes the primary one; with no screen at all it is
    // left where it is.
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    const float left = CenteredEdge(static_cast<float>(Twips(area.width())), static_cast<float>(Twips(size.width())));
    const float top = CenteredEdge(static_cast<float>(Twips(area.height())), static_cast<float>(Twips(size.height())));
    // Twips go back to pixels rounded, offset by the screen's origin so that a screen not at the
    // desktop's corner is handled; 6900 twips become 460 pixels.
    window.move(area.left() + static_cast<int>(std::lround(left / TwipsPerPixel)),
                area.top() + static_cast<int>(std::lround(top / TwipsPerPixel)));
}

void SetFaceColors(QWidget& window)
{
    // The button colour goes into each painted widget's Window role; auto-fill makes Qt actually
    // paint that background.
    const QColor face = window.palette().color(QPalette::Button);
    auto paint = [&face](QWidget& widget) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, face);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
    };
    paint(window);
    // findChildren searches recursively, so controls nested in group boxes or other containers are
    // reached too.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Frames proper only: views and text boxes derive from QFrame too and keep their own colours.
        const bool plainFrame = child->metaObject() == &QFrame::staticMetaObject;
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) || qobject_cast<QGroupBox*>(child) ||
            qobject_cast<QLabel*>(child) || plainFrame) {
            paint(*child);
        }
    }
}

} // namespace tarvello
