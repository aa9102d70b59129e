#pragma once
// What the assistant would take from a CONFIG.xml file, and why it would not: the same
// conversion, document check and element walk as the online fetch, run on a file's bytes.
#include <cstddef>
#include <string>
#include <vector>

struct ConfigProblem {
    std::string record;  // the document's error record, as written by the parser
    int line = 0;        // 1-based; 0 when the record carries no offset
    int column = 0;      // 1-based, in characters
};

struct UnshowableCharacter {
    char32_t code;       // U+FFFD for a malformed byte
    int line;
    int column;
    bool malformed;
};

struct ConfigReport {
    bool empty = false;
    bool cut = false;             // longer than the download keeps: cut as the download would
    bool converted = false;       // the UTF-8 text fits the conversion buffer
    bool wellFormed = false;
    std::vector<ConfigProblem> problems;
    bool taken = false;           // the assistant would take the document ("ROOT" found)
    std::string version;          // texts in the ANSI code page (GBK)
    bool forcesUpgrade = false;
    std::string message;
    std::string softPage;
    std::string openFlag;
    std::vector<std::string> pages;
    std::vector<UnshowableCharacter> unshowable;  // in the whole file
};

ConfigReport CheckConfig(const std::string& fileBytes);

// The report as text in the ANSI code page (GBK), lines ending in "\n".
std::string FormatReport(const ConfigReport& report);

// 0: the assistant takes the document; 1: it would not.
int ReportExitCode(const ConfigReport& report);
