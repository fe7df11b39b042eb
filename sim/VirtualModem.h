#pragma once
// A wireless serial modem ("Skyrelay") sitting on the ECU's line: in data mode it passes every
// byte through to the device behind it; "+++" after a guard silence switches it into its command
// mode, where it takes AT command lines itself and answers each with one line:
//   ATHP / ATHP n   read / write the wireless network (0..6)
//   ATDT / ATDT n   read / write the module address in the network (0..65535)
//   ATSY A, ATWR    answer OK (ATWR stores; it can be made to fail)
//   ATCN            answers OK and goes back to data mode
// Anything else answers "ERROR". Like a real modem it drops back to data mode by itself when no
// byte came for its command-mode time-out (default 10 s). The addresses persist for the run.
//
// Pure logic, fed with the received bytes and the time they came; not thread-safe.
#include <QByteArray>
#include <QString>

namespace corvane::sim {

class VirtualModem {
public:
    struct Output {
        QByteArray toDevice; // bytes that pass through to the device behind the modem
        QByteArray answer;   // what the modem itself sends back to the client
    };

    // Bytes from the client, received at `nowMs` (any monotonic milliseconds).
    Output Feed(const QByteArray& bytes, qint64 nowMs);

    // Knobs: no modem attached (every byte passes through), an ATWR that fails, the guard silence.
    void SetPresent(bool present) { present_ = present; }
    bool Present() const { return present_; }
    void SetWriteFails(bool fails) { writeFails_ = fails; }
    void SetGuardMs(int ms) { guardMs_ = ms; }
    int GuardMs() const { return guardMs_; }
    void SetCommandTimeoutMs(int ms) { commandTimeoutMs_ = ms; }

    int Network() const { return network_; }
    int Module() const { return module_; }
    void SetAddresses(int network, int module)
    {
        network_ = network;
        module_ = module;
    }
    bool CommandMode() const { return commandMode_; }
    // Whether it is still in command mode at `nowMs` (its time-out counted).
    bool CommandMode(qint64 nowMs) const
    {
        return commandMode_ && !(everReceived_ && nowMs - lastByteMs_ >= commandTimeoutMs_);
    }
    int Stores() const { return stores_; } // ATWR commands that succeeded

private:
    QByteArray Execute(const QString& line);

    bool present_ = true;
    bool writeFails_ = false;
    int guardMs_ = 1000;
    int commandTimeoutMs_ = 10000;
    int network_ = 0;
    int module_ = 65535;
    int stores_ = 0;
    bool commandMode_ = false;
    bool everReceived_ = false;
    qint64 lastByteMs_ = 0;
    QByteArray held_;    // "+" bytes that may be the start of the escape
    QByteArray command_; // the AT line being assembled
};

} // namespace corvane::sim
