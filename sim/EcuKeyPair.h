#pragma once
// The key-pair unlock of the ECU. The service tool sends key 1 ("SER,7") and then key 2
// ("SER,8"); the ECU accepts the pair when
//     key2 = ((key1 XOR C) + 7 * T) mod 65536,
// T being the whole part of the total operation time the ECU reports in its type reply (field 6)
// and C the unlock constant (factory value 42435, 0xA5C3). An accepted pair releases the boss
// key and access key locks; a wrong key 2 is refused ("NA") and key 1 must be sent again.
namespace corvane::sim {

inline constexpr int kUnlockConstant = 0xA5C3;

int ExpectedUnlockKey2(int key1, double reportedOperationTime, int constant = kUnlockConstant);

struct KeyPairLock {
    int pendingKey1 = -1; // key 1 received, waiting for key 2
    bool unlocked = false;

    // "SER,7": false for a key outside 1..65535.
    bool TakeKey1(double key1);
    // "SER,8": true when the pair fits; either way key 1 is used up.
    bool TakeKey2(double key2, double reportedOperationTime);
};

} // namespace corvane::sim
