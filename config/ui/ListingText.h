#pragma once
// The fixed-pitch text box the configuration windows show listings in: no wrapping, wide enough
// for `columns` characters of its font.
class QPlainTextEdit;
class QWidget;

namespace corvane {

QPlainTextEdit* NewListingText(QWidget* parent, int columns, int minimumHeight, bool readOnly = true);

} // namespace corvane
