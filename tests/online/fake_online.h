#pragma once
// Scripted online services: each URL answers with a status and a body handed out in chunks,
// on a clock that moves only when the fetch reads.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "profile/online_config.h"

struct FakeAnswer {
    int status = 200;
    std::string body;
    std::size_t chunk = 4096;      // bytes handed out per read at most
    long failAfter = -1;           // read failure once this many bytes were handed out
    std::uint64_t msPerRead = 0;   // how far the clock moves per read
    long claimExtra = 0;           // a reader that claims more bytes than it gave
};

class FakeOnline : public OnlineServices {
public:
    std::map<std::string, FakeAnswer> answers;  // URLs without an answer: no connection
    std::vector<std::string> requests;
    std::vector<std::string> notices;
    int upgrades = 0;
    int reads = 0;
    int opened = 0;  // requests not yet closed
    std::uint64_t now = 1000;

    int HttpGet(const char* url) override
    {
        requests.emplace_back(url);
        ++opened;
        const auto found = answers.find(url);
        if (found == answers.end()) {
            m_current = nullptr;
            return 0;
        }
        m_current = &found->second;
        m_offset = 0;
        return m_current->status;
    }

    long HttpRead(char* buffer, std::size_t capacity) override
    {
        ++reads;
        if (m_current == nullptr) {
            return -1;
        }
        now += m_current->msPerRead;
        if (m_current->failAfter >= 0 && static_cast<long>(m_offset) >= m_current->failAfter) {
            return -1;
        }
        std::size_t count = m_current->body.size() - m_offset;
        count = count < m_current->chunk ? count : m_current->chunk;
        count = count < capacity ? count : capacity;
        std::memcpy(buffer, m_current->body.data() + m_offset, count);
        m_offset += count;
        return static_cast<long>(count) + (count > 0 ? m_current->claimExtra : 0);
    }

    void HttpClose() override
    {
        if (opened > 0) {
            --opened;
        }
        m_current = nullptr;
    }

    std::uint64_t NowMs() override { return now; }
    void ShowNotice(const char* text) override { notices.emplace_back(text); }
    void ShowUpgrade() override { ++upgrades; }

private:
    const FakeAnswer* m_current = nullptr;
    std::size_t m_offset = 0;
};
