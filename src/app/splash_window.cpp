// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/splash_window.h"

#include "platform/qt/fonts.h"
#include "platform/qt/window_procedures.h"

#include "core/wildcard.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvello {

namespace {

constexpr int kCheck1LeftTwips = 120;
constexpr int kCheck1WidthTwips = 4215;
constexpr int kCheck1HeightTwips = 375;
constexpr int kCheck1BottomGapTwips = 20;
constexpr int kStripTwips = 300;        // below the picture, for the check box
constexpr int kLineLengthTwips = 10000; // longer than any side of a usual picture
constexpr int kLineInsetTwips = 10;     // the right and bottom lines stand this far inside the edge

const char* const kApplication = "Veltrane";
const char* const kSection = "Tarvello";
const char* const kShowAgain = "ShowAgain";

} // namespace

Splash::Splash(platform::Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , platform_(platform)
    , check1_(new QCheckBox(QStringLiteral("Hide this at next startup"), this))
    , image1_(new QLabel(this))
{
    setObjectName(QStringLiteral("Splash"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setFont(ArialBold(9));
    // A style sheet, because widget styles paint a check box's background from their own palette.
    check1_->setStyleSheet(QStringLiteral("QCheckBox { background-color: white; }"));
    check1_->setGeometry(ToPixels(kCheck1LeftTwips), 0, ToPixels(kCheck1WidthTwips), ToPixels(kCheck1HeightTwips));
    check1_->raise(); // above the picture's label, which spans the strip too
    connect(check1_, &QCheckBox::clicked, this, [this] { Check1_Click(); });

    // The frame lines are one-pixel strips in the default foreground colour, kept above the picture.
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line") + QString::number(static_cast<int>(i) + 1));
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        QPalette ink = line->palette();
        ink.setColor(QPalette::Window, ink.color(QPalette::WindowText));
        line->setPalette(ink);
        line->hide();
        lines_[i] = line;
    }
}

void Splash::SplashShow()
{
    // 1. A stored number other than 0 means the user asked not to see the picture again.
    const std::string showAgain = platform_.settings.GetSetting(kApplication, kSection, kShowAgain, "0");
    if (SettingAsNumber(showAgain) != 0) {
        return;
    }

    // 2. The first picture of the folder; a missing or empty folder shows nothing.
    const std::string picturePath = FirstPicture(platform_.environment.ProgramFolder() + "/Splash");
    if (picturePath.empty()) {
        return;
    }
    QPixmap picture;
    if (!picture.load(QString::fromStdString(picturePath))) {
        return; // not a picture this program can read: start-up goes on without it
    }

    // 3.
    setWindowTitle(QStringLiteral("Tarvello"));

    // 4. and 5. The picture at the top left, in its own size, with the white strip added below it.
    const int pictureWidthTwips = picture.width() * kTwipsPerPixel;
    const int pictureHeightTwips = picture.height() * kTwipsPerPixel;
    image1_->setPixmap(picture);
    widthTwips_ = pictureWidthTwips;
    heightTwips_ = pictureHeightTwips + kStripTwips;
    image1_->setGeometry(0, 0, ToPixels(widthTwips_), ToPixels(heightTwips_));

    // 6.
    resize(ToPixels(widthTwips_), ToPixels(heightTwips_));

    // 7. The check box's bottom stands 20 twips above the window's bottom edge.
    check1TopTwips_ = heightTwips_ - kCheck1HeightTwips - kCheck1BottomGapTwips;
    check1_->move(ToPixels(kCheck1LeftTwips), ToPixels(check1TopTwips_));

    // 8. The frame along the four edges. The lines run past the window, which clips them; a picture larger
    // than the usual length gets longer lines.
    const int length = std::max({kLineLengthTwips, widthTwips_, heightTwips_});
    PlaceLine(1, 0, 0, 0, length);
    PlaceLine(2, 0, 0, length, 0);
    PlaceLine(3, widthTwips_ - kLineInsetTwips, 0, widthTwips_ - kLineInsetTwips, length);
    PlaceLine(4, 0, heightTwips_ - kLineInsetTwips, length, heightTwips_ - kLineInsetTwips);

    // 9.
    show();
    CenterForm(*this);

    // 10. and 11.
    Pause(kPauseSeconds);
    hide();
}

void Splash::Check1_Click()
{
    platform_.settings.SaveSetting(kApplication, kSection, kShowAgain, check1_->isChecked() ? "1" : "0");
}

std::string Splash::FirstPicture(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    std::string firstName;
    std::string firstPath;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name.front() == '.' || !it->is_regular_file(typeError)) {
            continue;
        }
        if (firstName.empty() || ListingOrderLess(name, firstName)) {
            firstName = name;
            firstPath = it->path().string();
        }
    }
    return firstPath;
}

double Splash::SettingAsNumber(const std::string& text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return 0;
    }
    const std::string trimmed = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) {
        return 0;
    }
    return value;
}

int Splash::ToPixels(double twips)
{
    return static_cast<int>(std::floor(twips / kTwipsPerPixel));
}

// A line from (x1, y1) to (x2, y2) in twips, horizontal or vertical, one pixel wide.
void Splash::PlaceLine(int number, int x1, int y1, int x2, int y2) const
{
    QFrame* line = Line(number);
    const int left = ToPixels(std::min(x1, x2));
    const int top = ToPixels(std::min(y1, y2));
    const int width = std::max(1, ToPixels(std::abs(x2 - x1)));
    const int height = std::max(1, ToPixels(std::abs(y2 - y1)));
    line->setGeometry(left, top, width, height);
    line->raise();
    line->show();
}

// Centres the window on its screen. The position is worked out in twips, fractions included, and only the
// final pixel position is rounded.
// Waits on the monotonic clock while the event loop runs, so a click on the check box is handled meanwhile.
void Splash::Pause(double seconds)
{
    const double start = platform_.clock.Seconds();
    while (platform_.clock.Seconds() - start < seconds) {
        platform_.eventLoop.DoEventsAndWait(0.005);
    }
}

} // namespace tarvello
