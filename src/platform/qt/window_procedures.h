// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace tarvello {

// The left (or top) edge, in twips, that puts a window of the given size in the middle of the screen.
// Single precision, fractions kept; negative when the window is larger than the screen.
float CenteredEdge(float screenTwips, float windowTwips);

// Places the window in the middle of its screen without changing its size.
void CenterForm(QWidget& window);

// Gives the window the system's button-face colour, and every option button, check box, frame and label on it.
void SetFaceColors(QWidget& window);

} // namespace tarvello
