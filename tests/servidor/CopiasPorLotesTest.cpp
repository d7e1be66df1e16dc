// Where a branch's complete copy stands: a batch counts only once applied.
#include <gtest/gtest.h>

#include "servidor/CopiasPorLotes.h"

using vx::servidor::CopiasPorLotes;

TEST(CopiasPorLotes, ElSiguienteLoteEmpiezaDondeTerminoElAplicado) {
    CopiasPorLotes c;
    EXPECT_EQ(c.desde(2, 1), std::nullopt) << "a new copy starts at the beginning";
    EXPECT_FALSE(c.aplicado(2, 1)) << "no batch sent: nothing to go on with";

    // The first report of a batch ending at 11 only records it. A resume point appears once the
    // same batch is reported again, which counts the earlier one as applied.
    c.enviado(2, 1, 11);
    EXPECT_EQ(c.desde(2, 1), std::nullopt) << "not applied yet: the batch goes again";
    c.enviado(2, 1, 11);
    EXPECT_TRUE(c.aplicado(2, 1));
    EXPECT_EQ(c.desde(2, 1), 11);
    EXPECT_EQ(c.desde(3, 1), std::nullopt) << "per branch";
    EXPECT_EQ(c.desde(2, 5), std::nullopt) << "per table";

    // A missing end marks the final batch: desde reports 11 one last time, and after that nothing
    // is left to resume.
    c.enviado(2, 1, std::nullopt);  // the last batch
    EXPECT_EQ(c.desde(2, 1), 11);
    EXPECT_FALSE(c.aplicado(2, 1)) << "the copy is complete";
    EXPECT_EQ(c.desde(2, 1), std::nullopt) << "a later copy starts again";
}
