#pragma once
// The small dialog behind the test stand's "Ambient values..." button: the stand's place
// (latitude and longitude, kept in the settings) for the weather fetch, or the ambient values
// typed by hand. Each half has its own button; a value that is not a number, or not within
// its range, is refused in the dialog's own status line.
#include "teststand/StandSettings.h"

#include <QDialog>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;

namespace corvane::stand {

class AmbientDialog : public QDialog {
public:
    enum class Choice { None, Place, Typed };

    // `temp`, `pressure`, `humidity`: the values in use (locale number texts).
    AmbientDialog(const std::optional<WeatherPlace>& place, const QString& temp, const QString& pressure,
                  const QString& humidity, QWidget* parent = nullptr);

    Choice Chosen() const { return chosen_; }
    WeatherPlace Place() const { return place_; }
    // The typed values as locale number texts: temperature, pressure, humidity.
    QString Temp() const { return typed_[0]; }
    QString Pressure() const { return typed_[1]; }
    QString Humidity() const { return typed_[2]; }

private:
    void TakePlace();
    void TakeValues();

    QLineEdit *lat_ = nullptr, *lon_ = nullptr, *temp_ = nullptr, *pressure_ = nullptr, *humidity_ = nullptr;
    QLabel* status_ = nullptr;
    Choice chosen_ = Choice::None;
    WeatherPlace place_;
    std::array<QString, 3> typed_;
};

} // namespace corvane::stand
