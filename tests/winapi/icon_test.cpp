// SPDX-License-Identifier: GPL-3.0-or-later
// LoadIcon on the icon table: one handle per id for the process, and the modem pictures whose
// front lights carry each look's colours.
#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "res/resource.h"
#include "system/icon_drawing_testing.h"
#include "winapi/icon.h"

namespace {

QImage Picture(UINT id) {
    HICON icon = LoadIcon(id);
    return icon != nullptr ? icon->pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32)
                           : QImage();
}

constexpr UINT kIconIds[] = {IDR_MAINFRAME, IDI_NO_SERVICE, IDI_SENDING, IDI_RECEIVING,
                             IDI_CONNECTED, IDI_STOPPED,    IDI_RUNNING};

const IconResource& ResourceOf(UINT id) {
    for (const IconResource& resource : ApplicationIconTable()) {
        if (resource.id == id) {
            return resource;
        }
    }
    throw std::logic_error("no such icon");
}

TEST(LoadIcon, EveryIconOfTheProgramLoadsOfferingTheUsualSizesOnce) {
    const QList<QSize> offered = {{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                  {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    for (UINT id : kIconIds) {
        HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->availableSizes(), offered) << id;
        EXPECT_EQ(LoadIcon(id), icon) << "one handle per id";
    }
}

// A tray shows a look again and again: each look is drawn once at each size, then kept, however
// it is asked for (a copy of the icon, a painter, a pixmap).
TEST(LoadIcon, EachLookIsDrawnOnceAtEachSize) {
    constexpr UINT kLooks[] = {IDI_NO_SERVICE, IDI_SENDING, IDI_RECEIVING,
                               IDI_CONNECTED,  IDI_STOPPED, IDI_RUNNING};
    constexpr int kSides[] = {22, 48};
    const std::uint64_t before = IconPicturesDrawn();
    for (int round = 0; round < 3; ++round) {
        for (UINT id : kLooks) {
            const QIcon copy = *LoadIcon(id);
            for (int side : kSides) {
                EXPECT_FALSE(copy.pixmap(side, side).isNull());
                QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&target);
                LoadIcon(id)->paint(&painter, QRect(0, 0, side, side));
            }
        }
    }
    EXPECT_LE(IconPicturesDrawn() - before, std::size(kLooks) * std::size(kSides));
}

// At 32 by 32 every icon is its XPM picture, pixel for pixel.
TEST(LoadIcon, At32By32TheXpmPictureIsShownAsItIs) {
    EXPECT_EQ(Picture(IDR_MAINFRAME), QPixmap(ResourceOf(IDR_MAINFRAME).picture.xpm)
                                          .toImage()
                                          .convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(Picture(IDI_RUNNING), QPixmap(ResourceOf(IDI_RUNNING).picture.xpm)
                                        .toImage()
                                        .convertToFormat(QImage::Format_ARGB32));
}

TEST(LoadIcon, AnUnknownIdGivesNull) {
    EXPECT_EQ(LoadIcon(4242), nullptr);
    EXPECT_EQ(LoadIcon(0), nullptr);
}

TEST(LoadIcon, TheStoppedLookIsTheApplicationIcon) {
    EXPECT_EQ(Picture(IDI_STOPPED), Picture(IDR_MAINFRAME));
    EXPECT_NE(LoadIcon(IDI_STOPPED), LoadIcon(IDR_MAINFRAME));
}

struct Lights {
    UINT id;
    QRgb upper;
    QRgb lower;
};

class ModemLights : public testing::TestWithParam<Lights> {};

// Every look is the running picture (blank white lights) with only the lights coloured: the
// upper one in the upper modem, the lower one in the lower.
TEST_P(ModemLights, DifferFromTheBlankLightsOnlyInTheirColours) {
    const QImage blank = Picture(IDI_RUNNING);
    const QImage look = Picture(GetParam().id);
    ASSERT_EQ(blank.size(), QSize(32, 32));
    ASSERT_EQ(look.size(), QSize(32, 32));
    int upperPixels = 0;
    int lowerPixels = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (blank.pixel(x, y) == look.pixel(x, y)) {
                continue;
            }
            EXPECT_EQ(blank.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            const bool upper = y < 16;
            EXPECT_EQ(look.pixel(x, y), upper ? GetParam().upper : GetParam().lower)
                << x << "," << y;
            ++(upper ? upperPixels : lowerPixels);
        }
    }
    EXPECT_GT(upperPixels, 0);
    EXPECT_EQ(upperPixels, lowerPixels);
}

constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

INSTANTIATE_TEST_SUITE_P(Looks, ModemLights,
                         testing::Values(Lights{IDI_SENDING, kYellow, kRed},
                                         Lights{IDI_RECEIVING, kRed, kYellow},
                                         Lights{IDI_CONNECTED, kGreen, kGreen},
                                         Lights{IDI_NO_SERVICE, kRed, kRed}));

// The share of pixels that are none of the picture's own colours (nor the lights'): the
// in-between shades a drawing has only along its edges, and an enlargement all over.
double BlurredShare(const QImage& image) {
    const QList<QRgb> own = {0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF404040,
                             0xFFFFFF00, 0xFF808000, 0xFFFF0000, 0xFF00FF00};
    int blurred = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            const bool near = std::any_of(own.begin(), own.end(), [pixel](QRgb colour) {
                return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - qRed(colour)) < 8 &&
                       std::abs(qGreen(pixel) - qGreen(colour)) < 8 &&
                       std::abs(qBlue(pixel) - qBlue(colour)) < 8;
            });
            blurred += near ? 0 : 1;
        }
    }
    return static_cast<double>(blurred) / (image.width() * image.height());
}

QImage At(UINT id, int side, qreal scale = 1.0) {
    return LoadIcon(id)
        ->pixmap(QSize(side, side), scale)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// What a tray on a large or scaled panel asks for is drawn at that size, as sharp as at 32.
TEST(LoadIcon, LargerSizesAreDrawnAtTheirSizeNotEnlarged) {
    for (UINT id : kIconIds) {
        for (int side : {48, 64, 128, 256}) {
            const QImage drawn = At(id, side);
            ASSERT_EQ(drawn.size(), QSize(side, side)) << id << " at " << side;
            const QImage enlarged =
                Picture(id).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Found at most along edges; the control shows the measure sees an enlargement.
            EXPECT_LT(BlurredShare(drawn), 0.25) << id << " at " << side;
            EXPECT_GT(BlurredShare(enlarged), 0.25) << id << " at " << side;
        }
    }
}

TEST(LoadIcon, AScaledScreenGetsThePictureDrawnForItsPixels) {
    const QPixmap doubled = LoadIcon(IDR_MAINFRAME)->pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(doubled.size(), QSize(64, 64));
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    EXPECT_EQ(doubled.toImage().convertToFormat(QImage::Format_ARGB32), At(IDR_MAINFRAME, 64));
}

// The lights' colours of each look reach the drawn sizes too: the middle of each light.
TEST_P(ModemLights, AreTheLooksColoursWhenDrawnLarge) {
    const QImage large = At(GetParam().id, 128);
    EXPECT_EQ(large.pixel(26, 52), GetParam().upper);
    EXPECT_EQ(large.pixel(26, 92), GetParam().lower);
    EXPECT_EQ(At(IDI_RUNNING, 128).pixel(26, 52), qRgb(255, 255, 255));
}

// The share of the picture's rim (its covered pixels beside uncovered ones; the picture's own
// border is not rim, a cable may run off it) that is light: what marks the shape off a dark
// panel.
double LightRimShare(const QImage& image) {
    const auto covered = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) >= 128; };
    int rim = 0;
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!covered(x, y)) {
                continue;
            }
            const bool edge =
                (x > 0 && !covered(x - 1, y)) || (x + 1 < image.width() && !covered(x + 1, y)) ||
                (y > 0 && !covered(x, y - 1)) || (y + 1 < image.height() && !covered(x, y + 1));
            if (!edge) {
                continue;
            }
            ++rim;
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            light += colour.lightness() >= 0x90 ? 1 : 0;
        }
    }
    return rim == 0 ? 0.0 : static_cast<double>(light) / rim;
}

// At the sizes panels ask for, every look is ringed by a light edge, so that it reads on a dark
// panel as on a light one.
TEST(LoadIcon, EveryLookHasALightRimAtThePanelsSizes) {
    for (UINT id : kIconIds) {
        for (int side : {16, 22, 24, 32}) {
            EXPECT_GT(LightRimShare(At(id, side)), 0.9) << id << " at " << side;
        }
    }
}

}  // namespace
