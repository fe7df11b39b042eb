#pragma once
// Compares two menu tables as the cache keeps them: names, counts, values, ranges, flags and the
// item names of choice parameters.
#include "menus/MenuTable.h"

#include <gtest/gtest.h>

namespace corvane::test {

inline void ExpectSameTable(const MenuTable& read, const MenuTable& written)
{
    ASSERT_EQ(read.AnzMenus, written.AnzMenus);
    for (int m = 0; m <= written.LastMenu(); ++m) {
        EXPECT_EQ(read[m].MenName, written[m].MenName);
        ASSERT_EQ(read[m].AnzMenPar, written[m].AnzMenPar) << m;
        for (int p = 0; p < written[m].AnzMenPar; ++p) {
            const MenuParameter& a = read.Par(m, p);
            const MenuParameter& b = written.Par(m, p);
            EXPECT_EQ(a.NAM, b.NAM);
            EXPECT_EQ(a.VAL, b.VAL) << m << "/" << p;
            EXPECT_EQ(a.MIN, b.MIN);
            EXPECT_EQ(a.MAX, b.MAX);
            EXPECT_EQ(a.CHEN, b.CHEN) << m << "/" << p;
            EXPECT_EQ(a.ITSEL, b.ITSEL);
            for (int i = 0; b.ITSEL && i <= b.LastItem(); ++i)
                EXPECT_EQ(a.ITNAM[i], b.ITNAM[i]) << m << "/" << p << "/" << i;
        }
    }
}

} // namespace corvane::test
