// The front end's reading of words, in process: on every platform, where a
// long may hold 32 bits or 64.
#include <gtest/gtest.h>

#include <cstdint>

#include "vorlanex/front_end.h"

namespace vorlanex {
namespace {

TEST(FrontEnd, DelayReadsLikeStrtolCutToSixteenBits) {
    struct Case {
        const char* text;
        std::uint16_t delay;
    };
    for (const Case& c : {Case{"0x3E8", 1000}, Case{"010", 8}, Case{"250", 250}, Case{"65536", 0},
                          Case{"65537", 1}, Case{"abc", 0}, Case{"12ms", 12}, Case{"-1", 0xFFFF}}) {
        EXPECT_EQ(parse_delay(c.text), c.delay) << c.text;
    }
}

TEST(FrontEnd, SubCommandWordsAreExactAndCaseSensitive) {
    EXPECT_EQ(dispatch("convert").word, "convert");
    EXPECT_EQ(dispatch("configure").word, "configure");
    EXPECT_EQ(dispatch("update").word, "update");
    EXPECT_EQ(dispatch("reset").word, "reset");
    for (const char* word : {"Convert", "resets", "set", "-", ""}) {
        EXPECT_TRUE(dispatch(word).pass_first_word) << word;
    }
    EXPECT_FALSE(dispatch("reset").pass_first_word);
}

}  // namespace
}  // namespace vorlanex
