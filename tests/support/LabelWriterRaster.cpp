/*
 * Reads a label printer's raster command stream back into one grayscale image per label, plus the
 * vertical resolution and the first error. DecodeLabelWriter walks the bytes once: line commands
 * add rows of dots to a Page, ESC commands change the line layout or end the label, and an unknown
 * byte or short data sets `error`, which stops the walk.
 */
#include "support/LabelWriterRaster.h"

#include <vector>

namespace corvane::test {

namespace {

// The label being read: its lines as bits, grown as lines arrive.
struct Page {
    std::vector<std::vector<bool>> lines;
    int width = 0;
    bool inked = false;

    void Line(std::vector<bool> dots)
    {
        width = std::max(width, int(dots.size()));
        for (bool dot : dots)
            inked = inked || dot;
        lines.push_back(std::move(dots));
    }
    QImage Picture() const
    {
        // At least 1×1 so an empty page still gives a valid image; dots past a short line's end
        // stay white.
        QImage image(std::max(1, width), std::max(1, int(lines.size())), QImage::Format_Grayscale8);
        image.fill(Qt::white);
        for (int y = 0; y < int(lines.size()); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < int(lines[y].size()); ++x)
                if (lines[y][x])
                    row[x] = 0;
        }
        return image;
    }
};

} // namespace

LabelWriterRaster DecodeLabelWriter(const QByteArray& data)
{
    LabelWriterRaster out;
    Page page;
    int bytesPerLine = 84, dotTab = 0;
    // Only a page with at least one black dot becomes a label; a blank one is dropped, and the
    // page is reset either way.
    auto endLabel = [&] {
        if (page.inked)
            out.labels << page.Picture();
        page = Page();
    };
    // Sets `error` when fewer than `n` bytes remain at `at`, which also ends the outer loop.
    auto need = [&](qsizetype at, qsizetype n) {
        if (at + n <= data.size())
            return true;
        out.error = QStringLiteral("data cut short at byte %1").arg(at);
        return false;
    };
    const auto byte = [&](qsizetype at) { return quint8(data[at]); };
    qsizetype i = 0;
    while (i < data.size() && out.error.isEmpty()) {
        const quint8 c = byte(i++);
        if (c == 0x16 || c == 0x17) {
            // Every line starts with the left skip as white dots, e.g. a skip of 2 bytes gives 16.
            std::vector<bool> dots(size_t(dotTab * 8), false);
            if (c == 0x16) {
                if (!need(i, bytesPerLine))
                    break;
                for (int b = 0; b < bytesPerLine; ++b)
                    for (int bit = 7; bit >= 0; --bit)
                        dots.push_back((byte(i + b) >> bit) & 1);
                i += bytesPerLine;
            } else {
                // Runs are cut to the line's length by the resize below, and if the data runs out
                // the rest of the line is padded with white.
                const size_t end = dots.size() + size_t(bytesPerLine * 8);
                while (dots.size() < end) {
                    if (!need(i, 1))
                        break;
                    const quint8 run = byte(i++);
                    dots.insert(dots.end(), size_t((run & 0x7f) + 1), (run & 0x80) != 0);
                }
                dots.resize(end);
            }
            page.Line(std::move(dots));
            continue;
        }
        if (c != 0x1b) {
            out.error = QStringLiteral("byte %1 at %2 is no command").arg(c, 2, 16, QLatin1Char('0')).arg(i - 1);
            break;
        }
        if (!need(i, 1))
            break;
        const char command = char(byte(i++));
        switch (command) {
        // Steps back so the second ESC starts the next command, consuming a run of ESC bytes one
        // at a time.
        case 0x1b: --i; break; // the run of ESC that resets the printer's parser
        case 'B': if (need(i, 1)) dotTab = byte(i++); break;
        case 'D': if (need(i, 1)) bytesPerLine = byte(i++); break;
        case 'L': case 'Q': i += 2; break;
        case 'f':
            if (need(i, 2)) {
                // The count is the second argument byte; each blank line is as wide as skip plus
                // line bytes.
                for (int n = 0; n < byte(i + 1); ++n)
                    page.Line(std::vector<bool>(size_t((dotTab + bytesPerLine) * 8), false));
                i += 2;
            }
            break;
        case 'h': out.dpiY = 300; break; // text mode
        case 'i': out.dpiY = 600; break; // graphics mode: twice the lines
        case 'e': case 'g': case 'c': case 'd': case '@': case 'A': case '*': break;
        case 'q': case 'M': i += command == 'q' ? 1 : 8; break;
        case 'E': case 'G': endLabel(); break;
        default: out.error = QStringLiteral("unknown command ESC %1 at %2").arg(QLatin1Char(command)).arg(i - 2);
        }
    }
    // Closes the last label even when the stream ends without ESC E or ESC G.
    endLabel();
    return out;
}

} // namespace corvane::test
