// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// The pictures that ship beside the program load, have the sizes the windows lay out for, and the hand
// pointer's hotspot lies on the picture.
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

QString Resource(const char* name)
{
    return QStringLiteral(TARVELLO_RESOURCES_DIR "/") + QString::fromUtf8(name);
}

QImage Load(const char* name)
{
    QImageReader reader(Resource(name));
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

TEST(Artwork, PicturesLoadInTheirSizes)
{
    EXPECT_EQ(Load("tarvello.png").size(), QSize(256, 256));
    EXPECT_EQ(Load("icons/move-up.png").size(), QSize(32, 32));
    EXPECT_EQ(Load("icons/move-down.png").size(), QSize(32, 32));
    EXPECT_EQ(Load("drag.ico").size(), QSize(32, 32));
    EXPECT_EQ(Load("HAND-M.CUR").size(), QSize(32, 32));
    const QStringList splash = QDir(Resource("Splash")).entryList(QDir::Files);
    ASSERT_EQ(splash.size(), 1);
    EXPECT_FALSE(QImage(Resource("Splash/") + splash.front()).isNull());
    // Each picture of the icon theme has the size of the folder it is installed to.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string name = "icons/tarvello-" + std::to_string(size) + ".png";
        EXPECT_EQ(Load(name.c_str()).size(), QSize(size, size)) << name;
    }
}

TEST(Artwork, HandPointerHotspotIsAnOpaquePixelAtTheTop)
{
    std::ifstream file(Resource("HAND-M.CUR").toStdString(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 2); // a cursor, not an icon
    const int x = bytes[10] | bytes[11] << 8;
    const int y = bytes[12] | bytes[13] << 8;
    const QImage hand = Load("HAND-M.CUR");
    ASSERT_TRUE(hand.valid(x, y));
    EXPECT_GT(qAlpha(hand.pixel(x, y)), 128);
    EXPECT_LT(y, 4);
}

} // namespace
