#pragma once
// The Dymo LabelWriter's own raster commands (what its CUPS driver sends to the printer) read
// back into pictures, one per label: ESC D sets the bytes of a line, ESC B the bytes skipped at
// its left, SYN is a line of plain bytes, ETB a line of runs (bit 7 black, low bits the length
// less one), ESC f 1 n skips n blank lines, ESC G and ESC E end a label; the other ESC commands
// set up the printer and draw nothing.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace corvane::test {

struct LabelWriterRaster {
    QList<QImage> labels;   // black ink on white, one dot a pixel
    int dpiX = 300, dpiY = 300;
    QString error;          // a command the reader does not know, or data cut short
};

LabelWriterRaster DecodeLabelWriter(const QByteArray& data);

} // namespace corvane::test
