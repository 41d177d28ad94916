// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QWidget>

#include <array>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;

namespace tarvello {

// The start-up picture: the first picture of the folder "Splash" beside the program, shown for four seconds in
// a frameless white window with the check box "Hide this at next startup" in a strip beneath it. Ticking the
// box stores the setting that makes later starts skip the picture.
//
// Geometry is worked out in twips (15 to a pixel), the unit the window's layout is given in.
class Splash : public QWidget {
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr double kPauseSeconds = 4.0;

    explicit Splash(platform::Platform& platform, QWidget* parent = nullptr);
    Splash(const Splash&) = delete;
    Splash& operator=(const Splash&) = delete;

    // Shows the picture for the pause and hides it again; returns at once when nothing is to be shown (the
    // setting says so, or there is no loadable picture).
    void SplashShow();
    // Stores the check box's value: "1" ticked, "0" clear.
    void Check1_Click();

    QCheckBox* Check1() const { return check1_; }
    QLabel* Image1() const { return image1_; }
    QFrame* Line(int number) const { return lines_.at(static_cast<size_t>(number - 1)); }

    // The window's size and the check box's top as last laid out, in twips.
    int WidthTwips() const { return widthTwips_; }
    int HeightTwips() const { return heightTwips_; }
    int Check1TopTwips() const { return check1TopTwips_; }

private:
    // The picture to show: the first ordinary (not hidden) file of the folder in listing order, or "".
    static std::string FirstPicture(const std::string& folder);
    // Reads the setting as a number; a text that is not a number counts as 0.
    static double SettingAsNumber(const std::string& text);
    static int ToPixels(double twips);

    void PlaceLine(int number, int x1, int y1, int x2, int y2) const;
    void Pause(double seconds);

    platform::Platform& platform_;
    QCheckBox* check1_;
    QLabel* image1_;
    std::array<QFrame*, 4> lines_{};
    int widthTwips_ = 0;
    int heightTwips_ = 0;
    int check1TopTwips_ = 0;
};

} // namespace tarvello
