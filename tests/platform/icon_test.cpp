// LoadIcon on the icon table: one handle per id for the process, and the modem pictures whose
// front lights carry each look's colours.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/icon.h"
#include "res/resource.h"

namespace {

QImage Picture(UINT id) {
    HICON icon = LoadIcon(id);
    return icon != nullptr ? icon->pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32)
                           : QImage();
}

TEST(LoadIcon, EveryIconOfTheProgramLoadsAt32By32) {
    for (UINT id : {IDR_MAINFRAME, IDI_NO_SERVICE, IDI_SENDING, IDI_RECEIVING, IDI_CONNECTED,
                    IDI_STOPPED, IDI_RUNNING}) {
        HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->availableSizes(), QList<QSize>{QSize(32, 32)}) << id;
        EXPECT_EQ(LoadIcon(id), icon) << "one handle per id";
    }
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

}  // namespace
