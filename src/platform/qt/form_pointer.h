// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/window_pointer.h"

#include <QCursor>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace tarvello {

// The pointer setting of one window: the default arrow (0), the busy pointer (11) or the window's custom
// image (99; the arrow while it has none). It also watches the pointer's moves: over the watched buttons
// it calls the button handler, over the window's own surface the surface handler, so each window states its
// pointer rules in its handlers. The surface is the free area of the widgets a window names as its surface
// (the panel that holds its controls, its menu bar): where no control of theirs is under the pointer.
class FormPointer final : public QObject {
    Q_OBJECT

public:
    explicit FormPointer(QWidget& window);

    platform::MousePointer Get() const { return pointer_; }
    void Set(platform::MousePointer pointer);
    void SetCustomImage(std::optional<QCursor> image) { customImage_ = std::move(image); }
    bool HasCustomImage() const { return customImage_.has_value(); }

    // The rule of both windows: moving over a button shows the custom image, over the surface the arrow,
    // and neither replaces the busy pointer.
    void OverButton();
    void OverSurface();

    void WatchButtons(std::initializer_list<QAbstractButton*> buttons, std::function<void()> onMove);
    void WatchSurface(std::initializer_list<QWidget*> surfaces, std::function<void()> onMove);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    platform::MousePointer pointer_ = platform::MousePointer::Default;
    std::optional<QCursor> customImage_;
    std::function<void()> onButtonMove_;
    std::function<void()> onSurfaceMove_;
    std::vector<QWidget*> surfaces_;
};

} // namespace tarvello
