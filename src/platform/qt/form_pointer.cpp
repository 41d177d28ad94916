// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/form_pointer.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace tarvello {

using platform::MousePointer;

// Parented to the window, so Qt deletes the FormPointer together with it.
FormPointer::FormPointer(QWidget& window)
    : QObject(&window)
    , window_(window)
{}

// Records the setting first, so Get and the Over* rules see the new state.
void FormPointer::Set(MousePointer pointer)
{
    pointer_ = pointer;
    switch (pointer) {
    case MousePointer::Busy:
        window_.setCursor(Qt::WaitCursor);
        break;
    case MousePointer::Custom:
        // Custom without a loaded image falls back to the arrow.
        window_.setCursor(customImage_ ? *customImage_ : QCursor(Qt::ArrowCursor));
        break;
    case MousePointer::Default:
        // Unsetting, rather than setting an arrow, lets the cursor of the widget underneath or its
        // parent show.
        window_.unsetCursor();
        break;
    }
}

void FormPointer::OverButton()
{
    if (pointer_ != MousePointer::Busy) {
        Set(MousePointer::Custom);
    }
}

void FormPointer::OverSurface()
{
    if (pointer_ != MousePointer::Busy) {
        Set(MousePointer::Default);
    }
}

// Replaces any earlier button handler. Buttons are not recorded: eventFilter treats every watched
// object that is not a surface as a button. Mouse tracking makes moves arrive without a pressed
// button.
void FormPointer::WatchButtons(std::initializer_list<QAbstractButton*> buttons, std::function<void()> onMove)
{
    onButtonMove_ = std::move(onMove);
    for (QAbstractButton* button : buttons) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
}

// Surfaces accumulate across calls, but the handler is replaced each time.
void FormPointer::WatchSurface(std::initializer_list<QWidget*> surfaces, std::function<void()> onMove)
{
    onSurfaceMove_ = std::move(onMove);
    for (QWidget* surface : surfaces) {
        surfaces_.push_back(surface);
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
}

// Returns false in every case, so the watched widgets still receive their events.
bool FormPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter) {
        return false;
    }
    const auto surface = std::find(surfaces_.begin(), surfaces_.end(), watched);
    if (surface != surfaces_.end()) {
        // A move that a button ignores reaches the surface too; only the surface's free area counts.
        if (event->type() == QEvent::MouseMove && onSurfaceMove_ &&
            (*surface)->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
            onSurfaceMove_();
        }
    } else if (onButtonMove_) {
        // A button reacts to Enter as well as MouseMove. A surface reacts to MouseMove only.
        onButtonMove_();
    }
    return false;
}

} // namespace tarvello
