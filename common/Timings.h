#pragma once
// Every time-out, settle time and interval the program waits on, in one profile. Production
// values are the defaults; tests that are not about timing use Timings::Short(), and the
// benchmarks measure with the defaults. The profile is given to the objects where they are
// built (the command channel carries it for everyone who talks through it).
namespace corvane {

struct Timings {
    // Command channel.
    int echoTimeoutMs = 2000;      // the echo of a command line
    int replyTimeoutMs = 1000;     // the reply line after the echo
    int broadcastTimeoutMs = 250;  // each further answer to a broadcast
    int blockEchoTimeoutMs = 700;  // the echo of a block command
    int blockLineTimeoutMs = 5000; // each line of a block
    int flushSettleMs = 80;        // quiet time before input is discarded for a retry
    // ECU probe and port search.
    int probeSettleMs = 500; // after opening the port
    int probeAnswerMs = 200; // for the answer to the empty commands
    int searchPauseMs = 150; // between two probes of the search
    int deviceWatchMs = 400; // how often the list of serial devices is looked at
    // Main window.
    int connectionCheckMs = 2000; // Timer1
    // Live window.
    int liveFastTickMs = 250;
    int liveSlowTickMs = 2000;
    int liveGpsTickMs = 1000;
    int liveStaleTickMs = 250; // how often the silence of the ECU is counted while it lasts
    int startPulseStepsMs[3] = {800, 600, 1000}; // the radio start sequence's three pauses
    // Hardware test.
    int hardwareTestTickMs = 60;    // HardwareTestTimer: every request and the display poll
    int hardwareTestStaleMs = 1000; // a display value older than this is shown as stale
    // Test stand. The instrument and weather time-outs and the give-up time are the defaults of
    // the stand's settings (section "TestStand"), which may override them.
    int standProcessMs = 100;         // the measurement cycle's process tick
    int standTurbineUpdateMs = 250;   // engine values read from the ECU
    int standSecondMs = 1000;         // the sequencer's step clock
    int standCollectionMs = 1000;     // one collected measurement of a procedure
    int standGiveUpSeconds = 120;     // a step or procedure phase waiting for its target
    int standForceDisplayMs = 200;    // TestRun's force display while no test run is on
    int instrumentLineTimeoutMs = 500;  // the whole of one line of the force or pressure meter
    int instrumentTorqueTimeoutMs = 200; // the four torque bytes
    int weatherTimeoutMs = 5000;      // one weather request
    // Command line: the sampling intervals when none is given.
    int cliLiveIntervalMs = 250;      // live
    int cliStandReadIntervalMs = 500; // stand read
    // Wireless modem dialogue.
    int modemGuardMs = 1000;     // silence before "+++", and the wait for its answer
    int modemSettleMs = 100;     // after opening the port, before a write
    int modemReadWaitMs = 100;   // after each AT line of the read
    int modemWriteWaitMs = 300;  // after each AT line of the write
    int modemAnswerMs = 100;     // one answer line

    // A profile for tests: the same order of events, a fraction of the waiting.
    static Timings Short()
    {
        Timings t;
        t.echoTimeoutMs = 300;
        t.replyTimeoutMs = 200;
        t.broadcastTimeoutMs = 60;
        t.blockEchoTimeoutMs = 200;
        t.blockLineTimeoutMs = 400;
        t.flushSettleMs = 20;
        t.probeSettleMs = 30;
        t.probeAnswerMs = 40;
        t.searchPauseMs = 10;
        t.deviceWatchMs = 50;
        t.connectionCheckMs = 300;
        t.liveFastTickMs = 60;
        t.liveSlowTickMs = 300;
        t.liveGpsTickMs = 200;
        t.startPulseStepsMs[0] = 40;
        t.startPulseStepsMs[1] = 30;
        t.startPulseStepsMs[2] = 50;
        t.modemGuardMs = 120;
        t.modemSettleMs = 20;
        t.modemReadWaitMs = 30;
        t.modemWriteWaitMs = 30;
        return t;
    }
};

} // namespace corvane
