// stardust-analyse: the assistant's recognition and aim geometry on a saved capture.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/analyser/analyse.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int status = RunAnalyser(args, &out, &err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
