// Cutting and searching GBK byte texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "profile/gbk_text.h"

namespace {

TEST(GbkText, CutNeverSplitsATwoByteCharacter)
{
    // "a星尘" is 'a' + two two-byte characters: 5 bytes.
    const std::string text = "a星尘";
    ASSERT_EQ(text.size(), 5u);
    struct Case {
        std::size_t maxBytes, expected;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(GbkCutLength(text.c_str(), text.size(), c.maxBytes), c.expected) << "max " << c.maxBytes;
    }
}

TEST(GbkText, CutDropsALoneLeadByteAtTheEnd)
{
    const std::string cutEarlier = std::string("a星") + '\xB3';  // cut by someone else inside a character
    EXPECT_EQ(GbkCutLength(cutEarlier.c_str(), cutEarlier.size(), 100), 3u);
    char copy[16];
    CopyCut(copy, sizeof copy, cutEarlier.c_str());
    EXPECT_STREQ(copy, "a星");
}

TEST(GbkText, CopyCutTerminatesAndKeepsWholeCharacters)
{
    char small[4];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(CopyCut(small, sizeof small, "a星尘"), 3u);
    EXPECT_STREQ(small, "a星");
    char exact[6];
    EXPECT_EQ(CopyCut(exact, sizeof exact, "a星尘"), 5u);
    EXPECT_STREQ(exact, "a星尘");
    char one[1] = {'x'};
    EXPECT_EQ(CopyCut(one, sizeof one, "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST(GbkText, SearchSkipsSecondBytesOfCharacters)
{
    // "丂" is 0x81 0x40 in GBK: its second byte is '@'.
    const std::string lookalike = "丂";
    ASSERT_EQ(lookalike, std::string("\x81\x40"));
    EXPECT_FALSE(GbkContains(lookalike.c_str(), "@"));
    EXPECT_TRUE(GbkContains("丂@x", "@"));
    EXPECT_TRUE(GbkContains("mail:mailto:a", "mailto"));
    EXPECT_FALSE(GbkContains("mailt", "mailto"));
    EXPECT_TRUE(GbkContains("", ""));
}

}  // namespace
