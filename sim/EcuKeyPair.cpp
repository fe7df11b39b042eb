/*
 * Holds the ECU key-pair unlock: TakeKey1 stores a valid key 1, TakeKey2 consumes it and sets the
 * lock by comparing key 2 with ExpectedUnlockKey2.
 */
#include "sim/EcuKeyPair.h"

#include <algorithm>
#include <cmath>

namespace corvane::sim {

int ExpectedUnlockKey2(int key1, double reportedOperationTime, int constant)
{
    // Negative times count as 0; 12.9 gives 12.
    const long long whole = static_cast<long long>(std::floor(std::max(reportedOperationTime, 0.0)));
    // With key1 1 and T 10: (1 XOR 42435) + 70 = 42504.
    return int((static_cast<long long>((key1 ^ constant) & 0xFFFF) + 7 * whole) % 65536);
}

bool KeyPairLock::TakeKey1(double key1)
{
    if (key1 != std::floor(key1) || key1 < 1 || key1 > 65535) {
        // A bad key 1 also drops an earlier pending one.
        pendingKey1 = -1;
        return false;
    }
    pendingKey1 = int(key1);
    return true;
}

bool KeyPairLock::TakeKey2(double key2, double reportedOperationTime)
{
    const int key1 = pendingKey1;
    // Cleared first, so every key 2, fitting or not, needs a fresh key 1.
    pendingKey1 = -1;
    if (key1 < 0 || key2 != std::floor(key2))
        return false;
    // A wrong pair also clears an earlier unlock.
    unlocked = int(key2) == ExpectedUnlockKey2(key1, reportedOperationTime);
    return unlocked;
}

} // namespace corvane::sim
