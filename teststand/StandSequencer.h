#pragma once
// The test stand's sequencer on top of the measurement cycle: the timed test run (one step per
// process tick), the three data-collection procedures (DataCollectionTimer), the parameter
// loads (speed limits, rated thrust, engine limits) and the set-point and procedure buttons.
//
// It belongs to one StandCycle, which runs its parameter loads and test-run step in the process
// tick and its countdown in the one-second tick; the set points it asks for go out through the
// cycle's requests. A test run or procedure starts only while the engine runs.
#include <QObject>
#include <QString>
#include <QTimer>

namespace corvane::stand {

class StandCycle;

class StandSequencer : public QObject {
    Q_OBJECT
public:
    explicit StandSequencer(StandCycle& cycle);

    // The buttons.
    void StartOrAbortTestRun();       // Command8
    void StartEngine();               // Command15
    void StopEngine();                // Command13
    // The emergency-stop key: the stop request goes out first at the next tick (and again until
    // the ECU answered it); a running test run or procedure ends with a protocol line.
    void EmergencyStop();
    void SetRpm();                    // Command14
    void RequestEngineLimits() { engineLimitLoad_ = true; } // the report's MaxRpm/MaxEGT/MaxPump
    void SetPercent();                // Command12
    void PercentUp();                 // Command10
    void PercentDown();               // Command11
    void Percent100();                // Command17
    void Percent0();                  // Command16
    void CollectIdleMax();            // Collect2PointData_Command
    void CollectAndIncrement();       // CollDataIncr_Command
    void Sweep();                     // Sweep_Command

    // The DataCollectionTimer tick (the procedures); run by its own timer once started.
    void CollectionTick();

    int TestStep() const { return testStep_; }
    int StepSeconds() const { return stepSeconds_; }
    int CyclesLeft() const { return cyclesLeft_; }
    int CollectMode() const { return collectMode_; }
    int CollectPhase() const { return collectPhase_; }
    bool CollectionTimerOn() const { return collectionOn_; }
    int CollectionIntervalMs() const { return collectionMs_; }
    // A test run or procedure is under way.
    bool Active() const { return testStep_ != 0 || collectMode_ != 0; }
    float RatedThrust() const { return ratedThrust_; }
    float EcuMaxTemp() const { return ecuMaxTemp_; }
    float EcuMaxRpm() const { return ecuMaxRpm_; }
    float EcuMaxPump() const { return ecuMaxPump_; }

private:
    friend class StandCycle;

    // What the cycle runs.
    void ParameterLoads();            // in the process tick, after the measurement
    void TestRunStep();               // in the process tick, last
    void SecondTick();                // the step countdown and the procedures' give-up
    void RequestLimitLoads();         // speed limits and rated thrust, at the next tick
    void StopTests(const QString& why);
    void EndProcedure(const QString& giveUpReason = QString());
    void StartTimer();
    void StopTimer();

    bool RefuseStart();
    bool SendTestRunSpeed(const QString& text);
    void GiveUp(const QString& what, const QString& reason, const QString& requested);
    void PercentEndingProcedure(const QString& percent);
    void SetCollectionTimer(bool on, int intervalMs);
    bool Reached(bool requestPending, double k) const;
    void StartSampling();
    void SetPhase(int phase);

    StandCycle& cycle_;
    QTimer collectionTimer_;
    int testStep_ = 0, stepSeconds_ = 0, cyclesLeft_ = 0;
    int collectMode_ = 0, collectPhase_ = 0;
    bool collectionOn_ = false;
    int collectionMs_;
    int waitSeconds_ = 0;   // seconds a procedure has spent in its present phase
    float ratedThrust_ = 0, ecuMaxTemp_ = 0, ecuMaxRpm_ = 0, ecuMaxPump_ = 0;
    bool speedLimitLoad_ = false, ratedThrustLoad_ = false, engineLimitLoad_ = false;
};

} // namespace corvane::stand
