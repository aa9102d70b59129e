// GBK through iconv, for builds that are not Windows (see xml/CMakeLists.txt).
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "xml/code_page.h"

namespace {

class IconvGbkCodePage : public CodePageService {
public:
    IconvGbkCodePage() : converter_(iconv_open("GBK", "UTF-16LE")) {}
    ~IconvGbkCodePage() override
    {
        if (converter_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(converter_);
        }
    }
    IconvGbkCodePage(const IconvGbkCodePage&) = delete;
    IconvGbkCodePage& operator=(const IconvGbkCodePage&) = delete;

    // Lead bytes of code page 936; 0x80 is the one-byte euro sign there.
    bool IsLeadByte(unsigned char byte) const override { return byte >= 0x81 && byte <= 0xFE; }

    int FromUtf16(const char16_t* units, int count, char* out, int capacity) const override
    {
        if (converter_ == reinterpret_cast<iconv_t>(-1) || count <= 0 || capacity <= 0) {
            return 0;
        }
        char input[16];
        if (static_cast<std::size_t>(count) * 2 > sizeof input) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {  // UTF-16LE whatever the host's byte order
            input[2 * i] = static_cast<char>(units[i] & 0xFF);
            input[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        char* in = input;
        std::size_t inLeft = static_cast<std::size_t>(count) * 2;
        char* dest = out;
        std::size_t outLeft = static_cast<std::size_t>(capacity);
        // One converter shared by all documents; iconv keeps state, so calls take turns.
        std::lock_guard<std::mutex> lock(mutex_);
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        std::size_t result = iconv(converter_, &in, &inLeft, &dest, &outLeft);
        if (result == static_cast<std::size_t>(-1) || inLeft != 0 || result != 0) {
            return 0;  // no GBK form, a lone surrogate, or no room
        }
        return static_cast<int>(dest - out);
    }

private:
    iconv_t converter_;
    mutable std::mutex mutex_;
};

}  // namespace

const CodePageService& GbkCodePage()
{
    static const IconvGbkCodePage gbk;
    return gbk;
}

const CodePageService& SystemAnsiCodePage()
{
    return GbkCodePage();
}
