#pragma once
// The online configuration: the sources of CONFIG.xml, the services the fetch runs on (HTTP,
// the message log, the upgrade notice, the clock), the conversion of the downloaded UTF-8 text
// to the ANSI code page, and the figures that bound every wait of an attempt.
// The fetch itself is plain logic (online_config.cpp); WinInet and the thread live in
// online_win32.cpp.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Transfer buffers: the body and its conversion.
inline constexpr std::size_t kConfigTransferBuffer = 204800;
// Bytes asked for per read of the body.
inline constexpr std::size_t kConfigReadChunk = 10240;
// The body is cut this many bytes before the end of the buffer; six zero bytes follow it.
inline constexpr std::size_t kConfigBodyReserve = 8;

// Every wait of one attempt is bounded. A server that accepts and then stalls costs at most
// kHttpReceiveTimeoutMs per blocking read; the answer to a request (connection, sending, status)
// is given up after kConfigAttemptLimitMs even where the platform's own connect time-out does
// not hold, and so is a body that trickles in, counted from the request.
inline constexpr unsigned kHttpConnectTimeoutMs = 2000;
inline constexpr unsigned kHttpConnectRetries = 1;
inline constexpr unsigned kHttpSendTimeoutMs = 5000;
inline constexpr unsigned kHttpReceiveTimeoutMs = 5000;
inline constexpr unsigned kConfigAttemptLimitMs = 10000;

// The fixed path of the document on every source.
inline constexpr char kConfigPath[] = "/kr/qv/CONFIG.xml";

struct ConfigSource {
    std::string url;
    int attempts;
};

// Primary server (12 attempts), then mirrors 1 to 3 (one attempt each): the build's values.
std::vector<ConfigSource> BuiltInConfigSources();
// The sources the fetch uses: the built-in ones unless replaced (tests replace them).
std::vector<ConfigSource> ConfigSources();
void SetConfigSources(std::vector<ConfigSource> sources);

// What the fetch needs from its surroundings. One request is open at a time.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;
    // Sends a GET for `url` (redirects are not followed). Returns the status code, or 0 when
    // no answer came (no connection, time-out, refused).
    virtual int HttpGet(const char* url) = 0;
    // Reads the next bytes of the body into `buffer`: the count, 0 at the end, -1 on failure.
    virtual long HttpRead(char* buffer, std::size_t capacity) = 0;
    // Ends the open request; safe to call when none is open.
    virtual void HttpClose() = 0;
    // A clock in milliseconds that only moves forward.
    virtual std::uint64_t NowMs() = 0;
    // Appends the notice to the message log ("%s\r\n").
    virtual void ShowNotice(const char* text) = 0;
    // The forced upgrade (dialog, then the program ends).
    virtual void ShowUpgrade() = 0;

    // Asked at program exit: the fetch touches nothing shared any more. Waits only for a
    // take-over of values already under way (memory copies and log records), never for
    // the network.
    void RequestStop()
    {
        std::lock_guard<std::mutex> lock(m_takeOverLock);
        m_stop = true;
    }
    bool StopRequested() const { return m_stop.load(); }
    std::mutex& TakeOverLock() { return m_takeOverLock; }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_takeOverLock;
};

// Converts NUL-terminated UTF-8 into the ANSI code page (GBK). Malformed bytes become U+FFFD
// and characters the code page cannot show become "?". Returns 0, with an empty destination,
// when the UTF-16 form (terminator included) has more units than `capacity` or the result
// (terminator included) does not fit; else 1.
int Utf8ToAnsi(const char* source, char* destination, std::size_t capacity);

// One character of NUL-terminated UTF-8 at `p` (not at the terminator), p moved past it.
// A malformed sequence gives U+FFFD and moves one byte, as the system's conversion does.
char32_t DecodeUtf8(const unsigned char*& p);
// The character in the ANSI code page: its byte count in `out` (room for 8), 0 when it has none.
int AnsiFormOf(char32_t code, char* out);

// Log records and literals of the fetch, shared with the tests.
inline constexpr char kOnlineFailedLog[] = "连接服务器失败，请检查你的网络..\r\n";
inline constexpr char kOnlineOverLog[] = "krFunc over\r\n";
inline constexpr char kOnlineCurrentLog[] = "当前版本是最新版本!\r\n";
inline constexpr char kOnlinePagesLine[] = "成功连接至服务器，请阅读以上收到的最新提示消息。";
