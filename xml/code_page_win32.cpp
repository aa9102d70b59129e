// The system's code page service.
#include <windows.h>

#include "xml/code_page.h"

namespace {

class WindowsCodePage : public CodePageService {
public:
    explicit WindowsCodePage(UINT codePage) : codePage_(codePage) {}

    bool IsLeadByte(unsigned char byte) const override
    {
        return IsDBCSLeadByteEx(codePage_, byte) != FALSE;
    }

    int FromUtf16(const char16_t* units, int count, char* out, int capacity) const override
    {
        if (count <= 0 || capacity <= 0) {
            return 0;
        }
        // No best-fit look-alikes: a character without an exact form is refused, just as
        // one that would become the default character.
        BOOL usedDefault = FALSE;
        int written = WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS,
                                          reinterpret_cast<LPCWCH>(units), count, out, capacity,
                                          nullptr, &usedDefault);
        return usedDefault ? 0 : written;
    }

private:
    UINT codePage_;
};

}  // namespace

const CodePageService& GbkCodePage()
{
    static const WindowsCodePage gbk(936);
    return gbk;
}

const CodePageService& SystemAnsiCodePage()
{
    static const WindowsCodePage system(CP_ACP);
    return system;
}
