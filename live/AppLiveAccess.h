#pragma once
// The live window's view of the program's shared identity, menu table and modes.
#include "live/LiveEcuAccess.h"

namespace corvane {

struct AppContext;

class AppLiveAccess : public LiveEcuAccess {
public:
    explicit AppLiveAccess(AppContext& context) : context_(context) {}

    void ReadIdentity() override;
    const EcuIdentity& Identity() const override;
    ParamLocation FindParameter(const QString& fragment1, const QString& fragment2) const override;
    void ReadParameterValue(ParamLocation location) override;
    double ParameterValue(ParamLocation location) const override;
    int ModeBits() const override;
    Reidentified Reidentify() override;

private:
    AppContext& context_;
};

} // namespace corvane
