// The gate in front of the shell: which texts count as web addresses and mail links.
#include "profile/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebAddress, Table)
{
    struct Case {
        std::string text;
        bool web;
        bool mail;
    };
    const std::string gbk1023(1023, '\xB0');
    const Case cases[] = {
        {"http://a.b/c?d=e", true, false},
        {"HTTPS://x.y/", true, false},
        {"hTtP://127.0.0.1:8080/kr/qv/download.htm", true, false},
        {"http://user@host.example/p#frag", true, false},
        {"http://[::1]:80/", true, false},
        {"https://x.y", true, false},
        {"http://a.b/%E4%B8%AD", true, false},
        {"mailto:me@example.org", false, true},
        {"MailTo:me@example.org", false, true},
        // Programs, shares, files and other protocols.
        {"C:\\x.exe", false, false},
        {"\\\\h\\s\\x.exe", false, false},
        {"file:///c:/x", false, false},
        {"cmd", false, false},
        {"javascript:alert(1)", false, false},
        {"ftp://a.b/", false, false},
        {"http:\\\\h\\s\\x.exe", false, false},
        {"http:/a.b/", false, false},
        {"www.example.com", false, false},
        // No host.
        {"http://", false, false},
        {"http:///path", false, false},
        {"http://user@/p", false, false},
        {"http://:80/", false, false},
        {"http://[]/", false, false},
        {"http://h:8x/", false, false},
        // Characters that a command line or the shell would read.
        {"http://a.b/c d", false, false},
        {"http://a.b/\"x.exe", false, false},
        {"http://a.b/'x", false, false},
        {"http://a.b/\\x", false, false},
        {"http://a.b/\tx", false, false},
        {"http://a.b/\r\nx", false, false},
        {"http://a.b/\x7F", false, false},
        {"http://a.b/\xD6\xD0", false, false},
        {"mailto:", false, false},
        {"mailto:a b@x", false, false},
        {"\\\\host\\share\\mailto.exe", false, false},
        {"xmailto:a@b", false, false},
        {"", false, false},
        {gbk1023, false, false},
        {"http://" + gbk1023, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAddress(c.text.c_str()), c.web) << c.text;
        EXPECT_EQ(IsMailLink(c.text.c_str()), c.mail) << c.text;
    }
    EXPECT_FALSE(IsWebAddress(nullptr));
    EXPECT_FALSE(IsMailLink(nullptr));
}

TEST(WebAddress, DescriptionKeepsOneLineAndCutsSafely)
{
    char out[64];
    DescribeAddress("a\r\n\xB0\x7F b", out, sizeof out);
    EXPECT_STREQ(out, "a\\x0D\\x0A\\xB0\\x7F b");
    char small[6];
    DescribeAddress("ab\x01yz", small, sizeof small);
    EXPECT_STREQ(small, "ab") << "an escape that does not fit whole is left out";
    char one[1];
    DescribeAddress("abc", one, sizeof one);
    EXPECT_STREQ(one, "");
}

}  // namespace
