#pragma once
// The virtual ECU's parameter menus: ten menus (0 "Run" to 9 "GPS-Menu") of named parameters
// with ranges, change-enabled flags and item lists for choice parameters. Each menu has a
// visible part and a few hidden service parameters after it.
#include <QString>
#include <QStringList>
#include <QVector>

namespace corvane::sim {

struct EcuParameter {
    QString name;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    bool changeEnabled = true;
    QStringList items; // non-empty for a choice parameter (value = item index, maximum = last index)
    int decimals = 0;  // digits after the point when the value is sent
    bool IsChoice() const { return !items.isEmpty(); }
};

struct EcuMenu {
    QString name;
    QVector<EcuParameter> parameters; // visible ones first, then the hidden ones
    int visibleCount = 0;
};

// Which engine a type string stands for: 0 without output shaft, 1 for engines whose shaft
// speed follows the core through a fixed ratio, 2 for free-turbine shaft engines with a gear.
int ShaftClass(const QString& type);
inline bool IsShaftPowerType(const QString& type) { return ShaftClass(type) != 0; }

class EcuMenuSet {
public:
    // Builds the factory menu set for an engine type (shaft-power types get their shaft
    // parameters).
    explicit EcuMenuSet(const QString& type = QStringLiteral("TM12"));

    int MenuCount() const { return menus_.size(); }
    const EcuMenu* Menu(int menu) const;
    EcuMenu* Menu(int menu);
    const EcuParameter* Parameter(int menu, int parameter) const;
    EcuParameter* Parameter(int menu, int parameter);
    // First parameter (menu order, then parameter order, visible ones only) whose name contains
    // both fragments, compared without letter case; false when there is none.
    bool Find(const QString& fragment1, const QString& fragment2, int* menu, int* parameter) const;
    // Value of the first parameter found by the fragments, or `fallback`.
    double ValueOf(const QString& fragment1, const QString& fragment2, double fallback) const;
    // Sets the value of the first parameter found by the fragments (no range check).
    void SetValueOf(const QString& fragment1, const QString& fragment2, double value);

    // The text the ECU sends for a parameter's value.
    static QString ValueText(const EcuParameter& parameter);
    static QString ValueText(double value, int decimals);

private:
    QVector<EcuMenu> menus_;
};

} // namespace corvane::sim
