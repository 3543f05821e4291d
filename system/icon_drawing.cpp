// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/icon_drawing.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/icon_drawing_testing.h"

namespace {

// Builds a QIcon from an XPM and an optional SVG, applying the same replacement colour lines to
// both so that the two forms match. DrawIcon recolours the XPM through Picture and the SVG through
// ColouredSvg, then hands both to a PictureEngine, which the icon owns. The engine renders the SVG
// when a size is first asked for and keeps the result. This counter is shared by all engines and
// rises with each rendering.
std::atomic<std::uint64_t> g_drawn{0};

// What a desktop is offered: the usual sizes of panels, menus and application lists.
const QList<QSize> kOfferedSizes = {{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                    {48, 48}, {64, 64}, {128, 128}, {256, 256}};

// The symbol an XPM colour line defines: its first cpp characters.
std::string Symbol(const char* line, std::size_t charsPerPixel) {
    // Stops at the terminator, so a line shorter than a symbol is not read past its end.
    return std::string(line, strnlen(line, charsPerPixel));
}

// The picture's lines with the source's colour lines put in place of those for the same symbol.
QPixmap Picture(const IconPicture& source) {
    if (source.colours.empty()) {
        return QPixmap(source.xpm);
    }
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int charsPerPixel = 0;
    // The counts size the line array below, so a header that cannot be parsed gives a null pixmap,
    // which DrawIcon turns into an empty icon.
    if (std::sscanf(source.xpm[0], "%d %d %d %d", &width, &height, &colourCount, &charsPerPixel) !=
            4 ||
        colourCount <= 0 || charsPerPixel <= 0 || height < 0) {
        return {};
    }
    const auto cpp = static_cast<std::size_t>(charsPerPixel);
    // Copies pointers, not text: the header, the colours, then the pixel rows. A header of "16 16
    // 3 1" means 1 + 3 + 16 = 20 lines, and the source must have them all.
    std::vector<const char*> lines(source.xpm, source.xpm + 1 + colourCount + height);
    for (const char* replacement : source.colours) {
        for (int i = 1; i <= colourCount; ++i) {
            if (Symbol(lines[i], cpp) == Symbol(replacement, cpp)) {
                lines[i] = replacement;
            }
        }
    }
    return QPixmap(lines.data());
}

// The vector form with the elements named after the colour lines' symbols in their colours.
std::optional<QByteArray> ColouredSvg(const IconPicture& source) {
    QByteArray svg(source.svg);
    for (const char* line : source.colours) {
        const std::string_view text(line);  // "U c #FFFF00"
        // For "U c #FFFF00" this finds 1: the symbol is "U", and the colour starts at 1 + 3 = 4.
        const std::size_t colour = text.find(" c ");
        if (colour == std::string_view::npos) {
            return std::nullopt;
        }
        // Matched as exact text, so the SVG must write fill right after id, one space apart;
        // otherwise the whole recolouring fails.
        const QByteArray fill =
            "id=\"" + QByteArray(line, static_cast<qsizetype>(colour)) + "\" fill=\"";
        const qsizetype at = svg.indexOf(fill);
        const qsizetype end = at < 0 ? -1 : svg.indexOf('"', at + fill.size());
        if (end < 0) {
            return std::nullopt;
        }
        svg.replace(at + fill.size(), end - at - fill.size(), QByteArray(line + colour + 3));
    }
    return svg;
}

// The XPM at its own size, the vector form drawn afresh at every other (and kept).
class PictureEngine final : public QIconEngine {
public:
    PictureEngine(QPixmap drawn, QByteArray svg)
        : m_drawn(std::move(drawn)), m_svg(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // On a screen of scale 2 a 16x16 rectangle asks for 32 pixels, so the picture stays sharp.
        const qreal scale =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // QIcon asks for the size in the screen's own pixels, its scale already applied.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) {
            return {};
        }
        QPixmap picture = Drawn(side);
        // Changes this copy alone; the kept pixmap stays without a scale and can serve other
        // screens.
        picture.setDevicePixelRatio(scale);
        if (mode != QIcon::Disabled) {
            return picture;
        }
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return kOfferedSizes; }
    QIconEngine* clone() const override { return new PictureEngine(*this); }

private:
    QPixmap Drawn(int side) {
        // The XPM is used only when both its sides match.
        if (side == m_drawn.width() && side == m_drawn.height()) {
            return m_drawn;
        }
        if (auto it = m_sizes.find(side); it != m_sizes.end()) {
            return it->second;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised, and the SVG need not cover them all.
        image.fill(Qt::transparent);
        QSvgRenderer renderer(m_svg);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        g_drawn.fetch_add(1, std::memory_order_relaxed);
        return m_sizes.emplace(side, QPixmap::fromImage(image)).first->second;
    }

    QPixmap m_drawn;
    QByteArray m_svg;
    // Keyed by side in device pixels; a clone starts with the same entries, then adds its own.
    std::map<int, QPixmap> m_sizes;
};

}  // namespace

QIcon DrawIcon(const IconPicture& source) {
    QPixmap picture = Picture(source);
    if (picture.isNull() || source.svg == nullptr) {
        return picture.isNull() ? QIcon() : QIcon(picture);
    }
    const std::optional<QByteArray> svg = ColouredSvg(source);
    // Parsed once here just to check it: a bad SVG gives an empty icon, not the XPM alone.
    if (!svg || !QSvgRenderer(*svg).isValid()) {
        return {};
    }
    return QIcon(new PictureEngine(std::move(picture), *svg));
}

std::uint64_t IconPicturesDrawn() {
    return g_drawn.load(std::memory_order_relaxed);
}
