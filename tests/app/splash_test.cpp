// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/splash_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace tarvello {
namespace {

// Settings key that SplashShow reads before showing anything. The tests store "1" here to skip the
// picture, or a non-number to show it, and read back what a click on the check box saves.
const std::string kShowAgainKey = "Veltrane/Tarvello/ShowAgain";

class SplashTest : public ::testing::Test {
protected:
    SplashTest()
    {
        // The folder beside the program is the temporary folder, so the "Splash" folder that
        // AddPicture fills is the one SplashShow lists.
        fake.environment.programFolder = folder.Path();
        // Each clock reading moves time on by a quarter second, so the timed pause takes a fixed,
        // countable number of event-loop turns.
        fake.clock.stepPerReading = 0.25;
        // Every event-loop turn during the pause records whether the window was up, then runs the
        // test's onPause hook, so a test can act on the window mid-pause.
        fake.eventLoop.onDoEvents = [this] {
            // The flag is OR-ed so one visible turn is enough, because the window is hidden again
            // by the time SplashShow returns.
            shownWhilePausing = shownWhilePausing || splash.isVisible();
            if (onPause) {
                onPause();
            }
        };
    }

    // A picture of the given size and colour in the folder "Splash" beside the program.
    void AddPicture(const std::string& name, int width, int height, Qt::GlobalColor color = Qt::darkCyan)
    {
        // The folder is made first, since saving the image into a folder that does not exist would
        // fail.
        folder.MakeDir("Splash");
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        // An ASSERT in a helper only leaves the helper, so the calling test goes on even if the
        // save failed.
        ASSERT_TRUE(image.save(QString::fromStdString(folder / ("Splash/" + name)), "PNG"));
    }

    // This is true only when SplashShow returned without a single pause and the window was never
    // seen.
    bool NothingShown() const { return fake.eventLoop.doEventsCalls == 0 && !shownWhilePausing && !splash.isVisible(); }

    testing::TempDir folder;
    testing::FakePlatform fake;
    // Members are built in declaration order, and the splash takes fake.platform, so fake has to
    // be declared above it.
    Splash splash{fake.platform};
    bool shownWhilePausing = false;
    std::function<void()> onPause;
};

TEST_F(SplashTest, FirstStartShowsThePictureForFourSecondsThenHidesIt)
{
    AddPicture("splash.png", 200, 100);
    splash.SplashShow();

    EXPECT_TRUE(shownWhilePausing);
    EXPECT_FALSE(splash.isVisible());
    // Readings 0.25 s apart from 1000: the event loop runs between readings until one is 4 s past the first,
    // which is the last reading taken.
    EXPECT_EQ(fake.eventLoop.doEventsCalls, 15);
    EXPECT_DOUBLE_EQ(fake.clock.time, 1004.25);
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Tarvello"));
}

TEST_F(SplashTest, WindowIsThePicturePlusTheStripWithTheCheckBoxAboveTheBottom)
{
    AddPicture("splash.png", 200, 100);
    splash.SplashShow();

    // The picture's 200 by 100 pixels give 3000 twips across, 15 twips to a pixel. The 1800 twips
    // down are 120 pixels: 100 for the picture plus a 20-pixel strip.
    EXPECT_EQ(splash.WidthTwips(), 3000);
    EXPECT_EQ(splash.HeightTwips(), 1800);
    EXPECT_EQ(splash.size(), QSize(200, 120));
    EXPECT_EQ(splash.Image1()->pos(), QPoint(0, 0));
    EXPECT_EQ(splash.Image1()->pixmap().size(), QSize(200, 100));
    // 1800 - 375 - 20 = 1405 twips, and 1405 / 15 = 93.67 is cut to pixel 93. The height of 375
    // twips becomes 25 pixels.
    EXPECT_EQ(splash.Check1TopTwips(), 1800 - 375 - 20);
    EXPECT_EQ(splash.Check1()->geometry(), QRect(8, 93, 281, 25));
    // The four border lines sit on the outer edges: left at x 0, top at y 0, right at 200 - 1 and
    // bottom at 120 - 1.
    EXPECT_EQ(splash.Line(1)->geometry().left(), 0);
    EXPECT_EQ(splash.Line(2)->geometry().top(), 0);
    EXPECT_EQ(splash.Line(3)->geometry().left(), 199);
    EXPECT_EQ(splash.Line(4)->geometry().top(), 119);
    const QRect screen = splash.screen()->geometry();
    // The window is centred on its screen, with integer halves.
    EXPECT_EQ(splash.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 120) / 2));
}

TEST_F(SplashTest, TheFirstOrdinaryFileInListingOrderIsShown)
{
    AddPicture("b.png", 50, 50);
    AddPicture("A.png", 60, 40);
    AddPicture(".hidden.png", 10, 10);
    folder.MakeDir("Splash/0 folder");
    splash.SplashShow();
    // The 60 by 60 window is A.png's 60 by 40 plus the strip, so A.png is listed before b.png. The
    // dot file and the folder, which would sort ahead of both, are passed over.
    EXPECT_EQ(splash.size(), QSize(60, 60));
}

TEST_F(SplashTest, StoredOneSkipsThePictureAndANonNumberCountsAsZero)
{
    AddPicture("splash.png", 200, 100);
    fake.settings.values[kShowAgainKey] = "1";
    splash.SplashShow();
    EXPECT_TRUE(NothingShown());

    // A stored value that is not a number counts as zero, so the picture shows again.
    fake.settings.values[kShowAgainKey] = "abc";
    splash.SplashShow();
    EXPECT_TRUE(shownWhilePausing);
}

TEST_F(SplashTest, NoFolderEmptyFolderOrUnreadablePictureShowsNothing)
{
    splash.SplashShow();
    EXPECT_TRUE(NothingShown());

    folder.MakeDir("Splash");
    splash.SplashShow();
    EXPECT_TRUE(NothingShown());

    folder.Write("Splash/broken.png", "not a picture");
    splash.SplashShow();
    EXPECT_TRUE(NothingShown());
    // When nothing is shown, nothing is written to the settings either.
    EXPECT_TRUE(fake.settings.values.empty());
}

TEST_F(SplashTest, TickingAndUntickingDuringThePauseStoresEachValue)
{
    AddPicture("splash.png", 200, 100);
    std::vector<std::string> stored;
    int pauses = 0;
    onPause = [&] {
        // Only the first two pauses click. The first click stores "1" and the second stores "0",
        // and the pause still runs to its end.
        if (++pauses <= 2) {
            splash.Check1()->click(); // as the user's click: toggles and emits clicked
            stored.push_back(fake.settings.values[kShowAgainKey]);
        }
    };
    splash.SplashShow();
    EXPECT_EQ(stored, (std::vector<std::string>{"1", "0"}));
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
} // namespace tarvello
