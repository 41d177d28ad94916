// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

namespace tarvello {

// A button that shows its icon above its caption and wraps the caption onto more lines when the button is
// narrower than the text, as the tall "Move Up" and "Move Down" buttons need.
class IconButton final : public QPushButton {
    Q_OBJECT

public:
    IconButton(const QString& text, const QIcon& icon, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
