// stardust-configcheck FILE: prints what the assistant would take from a CONFIG.xml file.
// Exit code 0 when the assistant takes the document, 1 when it would not, 2 when the file
// cannot be read. On Windows the report is written in the ANSI code page (GBK); elsewhere
// it is converted to UTF-8 for the terminal.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/configcheck/config_check.h"

#ifndef _WIN32
#include <iconv.h>

namespace {

std::string GbkToUtf8(const std::string& gbk)
{
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return gbk;
    }
    std::string out(gbk.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(gbk.data());
    std::size_t inLeft = gbk.size();
    char* dest = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &dest, &outLeft) == static_cast<std::size_t>(-1)) {
        if (outLeft == 0) {
            break;
        }
        *dest++ = '?';  // a byte that is no GBK: shown, not dropped silently
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: stardust-configcheck CONFIG.xml\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "stardust-configcheck: cannot open %s\n", argv[1]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::fprintf(stderr, "stardust-configcheck: cannot read %s\n", argv[1]);
        return 2;
    }
    const ConfigReport report = CheckConfig(bytes);
    std::string text = FormatReport(report);
#ifndef _WIN32
    text = GbkToUtf8(text);
#endif
    std::fwrite(text.data(), 1, text.size(), stdout);
    return ReportExitCode(report);
}
