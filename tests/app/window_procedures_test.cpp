// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/home_page.h"
#include "app/skin.h"
#include "platform/qt/pointer_image.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/window_procedures.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>

namespace tarvello {
namespace {

using testing::TempDir;

TEST(CenterFormTest, CentresInTwipsAndGoesNegativeForWideWindows)
{
    // The edge is (screen - window) / 2. For example (19200 - 8160) / 2 = 5520, and (19200 -
    // 20000) / 2 = -400.
    EXPECT_FLOAT_EQ(CenteredEdge(19200.0f, 8160.0f), 5520.0f);
    EXPECT_FLOAT_EQ(CenteredEdge(19200.0f, 8175.0f), 5512.5f); // fractions of a twip are kept
    EXPECT_FLOAT_EQ(CenteredEdge(19200.0f, 20000.0f), -400.0f);
}

TEST(SetFaceColorsTest, PaintsTheWindowAndItsLabelsButNotButtons)
{
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto* label = new QLabel(QStringLiteral("x"), &window);
    auto* check = new QCheckBox(QStringLiteral("x"), &window);
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    // The button gets a white Window colour of its own, so an unchanged white shows that
    // SetFaceColors left it alone.
    button->setPalette(palette);
    // Copies the Button colour into the Window role of the window, its label and its check box.
    SetFaceColors(window);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(check->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(button->palette().color(QPalette::Window), QColor(Qt::white));
}

// Randomize reseeds with the same seed each time, so every draw sequence can be repeated. Rnd
// draws uniformly from [0, 1).
class SeededRandom : public platform::RandomSource {
public:
    explicit SeededRandom(unsigned seed)
        : seed_(seed)
    {}
    void Randomize() override { engine_.seed(seed_); }
    double Rnd() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    unsigned seed_;
    std::mt19937 engine_;
};

TEST(HomePageChanceTest, OpensOnAboutOneStartInAHundredAndAtMostOncePerStart)
{
    int opened = 0;
    // Across 20000 seeded starts about 200 should open the page, one in a hundred. The bounds 140
    // and 260 allow for chance.
    for (unsigned seed = 0; seed < 20000; ++seed) {
        SeededRandom random(seed);
        testing::FakeShell shell;
        opened += HomePageChance(random, shell) ? 1 : 0;
        // No single call may open more than one address.
        ASSERT_LE(shell.urls.size(), 1u);
    }
    EXPECT_GT(opened, 140);
    EXPECT_LT(opened, 260);
}

TEST(HomePageChanceTest, SevenOpensTheHomePage)
{
    testing::FakeRandom random;
    testing::FakeShell shell;
    // A draw of 0.065 opens the page, while 0.07 and 0.999999 do not.
    random.values = {0.065};
    EXPECT_TRUE(HomePageChance(random, shell));
    // Each call seeds the source once before drawing.
    EXPECT_EQ(random.randomizeCalls, 1);
    EXPECT_EQ(shell.urls, std::vector<std::string>{HomePageAddress});
    random.values = {0.07};
    EXPECT_FALSE(HomePageChance(random, shell));
    random.values = {0.999999};
    EXPECT_FALSE(HomePageChance(random, shell));
    // Still one address, so the two failed draws opened nothing.
    EXPECT_EQ(shell.urls.size(), 1u);
}

// A 32x32 cursor file: ICONDIR with type 2, one entry whose planes/bit-count fields hold the hotspot, and a
// PNG picture as its data.
std::string CursorFile(int hotX, int hotY)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto le16 = [](std::string& s, int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    std::string file;
    // The cursor header is reserved 0, type 2 and one entry, each a little-endian 16-bit word.
    le16(file, 0);
    le16(file, 2);
    le16(file, 1);
    // The entry starts with width 32, height 32, colour count 0 and a reserved byte.
    file.push_back(32);
    file.push_back(32);
    file.push_back(0);
    file.push_back(0);
    le16(file, hotX);
    le16(file, hotY);
    // The 32-bit data size is written as its low and then its high 16-bit half.
    le16(file, static_cast<int>(png.size() & 0xFFFF));
    le16(file, static_cast<int>(png.size() >> 16));
    // The data starts at offset 22, which is the 6-byte header plus the 16-byte entry.
    le16(file, 22);
    le16(file, 0);
    file.append(png.constData(), static_cast<size_t>(png.size()));
    return file;
}

TEST(PointerImageTest, CursorHotspotIsReadFromTheFile)
{
    TempDir dir;
    const auto cursor = LoadPointerImage(dir.Write("HAND-M.CUR", CursorFile(9, 3)));
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), QPoint(9, 3));
    EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
    // A missing file and a file that is not a picture both give an empty optional.
    EXPECT_FALSE(LoadPointerImage(dir / "missing.cur").has_value());
    EXPECT_FALSE(LoadPointerImage(dir.Write("bad.cur", "not a picture at all, really")).has_value());
}

TEST(SkinTest, AppliedOnlyWhenTheSkinFileIsThere)
{
    TempDir dir;
    QWidget window;
    // With no skin file, ApplySkin returns false and leaves the style sheet empty.
    EXPECT_FALSE(ApplySkin(window, dir.Path()));
    EXPECT_TRUE(window.styleSheet().isEmpty());
    dir.MakeDir("x/o.cjs/"); // a folder of that name is not the skin
    EXPECT_FALSE(ApplySkin(window, dir.Path()));
    // A fresh folder is used because dir already holds a folder at the skin's path.
    TempDir other;
    other.Write("x/o.cjs", "QWidget { color: red; }");
    EXPECT_TRUE(ApplySkin(window, other.Path()));
    EXPECT_EQ(window.styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

TEST(QtPlatformTest, FiltersBecomeQtFilters)
{
    // Each "text|pattern|" pair becomes one Qt filter, and pairs are joined by ";;". Semicolons
    // between patterns become spaces and *.* becomes *, in the text as well as the pattern.
    EXPECT_EQ(qt::QtFilter("HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|"),
              QStringLiteral("HTML Files (*.htm *.html);;All Files (*)"));
    EXPECT_EQ(qt::QtFilter("HTML Files (*.htm)|*.htm|"), QStringLiteral("HTML Files (*.htm)"));
}

TEST(QtPlatformTest, SettingsReadTheirDefaultAndKeepWhatIsSaved)
{
    qt::QtSettingsStore settings;
    // A key that was never written returns the default passed in.
    EXPECT_EQ(settings.GetSetting("Veltrane", "Tarvello", "NeverWritten", "0"), "0");
    settings.SaveSetting("Veltrane", "Tarvello", "ShowAgainTest", "1");
    EXPECT_EQ(settings.GetSetting("Veltrane", "Tarvello", "ShowAgainTest", "0"), "1");
}

} // namespace
} // namespace tarvello
